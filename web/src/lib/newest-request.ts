// Only the newest request of a kind counts: starting one aborts the one before it, and a view that
// goes aborts its last one. A late answer is then dropped because its signal is aborted, not
// because a flag of the view's says so; requests that take a signal stop on the wire too.
import { useEffect, useState } from 'react';

export class NewestRequest {
  private controller: AbortController | null = null;

  // The signal of a new request; the previous request's signal is aborted.
  next(): AbortSignal {
    this.controller?.abort();
    this.controller = new AbortController();
    return this.controller.signal;
  }

  // Ends the current request, if any: it was cancelled, or its view went.
  abort(): void {
    this.controller?.abort();
    this.controller = null;
  }
}

// One kind of request of a component, aborted when the component unmounts.
export function useNewestRequest(): NewestRequest {
  const [newest] = useState(() => new NewestRequest());
  useEffect(() => () => newest.abort(), [newest]);
  return newest;
}
