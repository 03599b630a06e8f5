// The status-island slot.
export function DynamicIslandComponent() {
  return null;
}
