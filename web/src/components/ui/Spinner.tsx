// The page's one spinner: a small ring in the text's colour, or the large accent ring of a page
// that is loading. `className` adds a view's own size or colour.
import './ui.css';

export function Spinner({ large = false, className }: { large?: boolean; className?: string }) {
  const classes = ['ui-spinner', large && 'ui-spinner--large', className].filter(Boolean).join(' ');
  return <span className={classes} aria-hidden="true" />;
}
