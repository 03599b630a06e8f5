// The slot of a view that the page does not offer yet.
export function EmptyPanel() {
  return <div className="pelkin-empty-panel" />;
}
