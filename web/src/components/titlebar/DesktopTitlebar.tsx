// The title-bar slot of the frameless windows.
export function DesktopTitlebar() {
  return null;
}
