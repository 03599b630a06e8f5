// The page's one spinner: a small ring in the text's colour, or the large accent ring of a page
// that is loading.
export function Spinner({ large = false }: { large?: boolean }) {
  return <span className={large ? 'ui-spinner ui-spinner--large' : 'ui-spinner'} aria-hidden="true" />;
}
