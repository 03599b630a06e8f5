// The update-banner slot.
export function UpdateNotification() {
  return null;
}
