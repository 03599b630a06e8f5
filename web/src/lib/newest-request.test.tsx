import { render } from '@testing-library/react';
import { StrictMode, useEffect } from 'react';
import { describe, expect, it } from 'vitest';
import { NewestRequest, useNewestRequest } from './newest-request';

describe('NewestRequest', () => {
  it('aborts the older request when a newer one starts, and the last one on abort', () => {
    const newest = new NewestRequest();
    const first = newest.next();
    const second = newest.next();
    expect([first.aborted, second.aborted]).toEqual([true, false]);
    newest.abort();
    expect(second.aborted).toBe(true);
  });

  it("aborts a component's request when it unmounts, also across strict mode's second mount", () => {
    const signals: AbortSignal[] = [];
    function Asker() {
      const newest = useNewestRequest();
      useEffect(() => void signals.push(newest.next()), [newest]);
      return null;
    }
    const view = render(
      <StrictMode>
        <Asker />
      </StrictMode>,
    );
    // The first mount's request went with its unmount; the second mount's is live until the view goes.
    expect(signals.map((s) => s.aborted)).toEqual([true, false]);
    view.unmount();
    expect(signals.every((s) => s.aborted)).toBe(true);
  });
});
