import { render } from '@testing-library/react';
import { useCallback, useEffect } from 'react';
import { describe, expect, it } from 'vitest';
import { useLatest } from './use-latest';

function Child({ onMount }: { onMount: () => void }) {
  useEffect(onMount, [onMount]);
  return null;
}

// The reader stays the same function across renders; the child, mounted anew for each value,
// calls it from its own effect, which runs before the parent's.
function Parent({ value, seen }: { value: string; seen: string[] }) {
  const latest = useLatest(value);
  const read = useCallback(() => void seen.push(latest.current), [latest, seen]);
  return <Child key={value} onMount={read} />;
}

describe('useLatest', () => {
  it("gives a stable reader the latest render's value, already in a child's effect", () => {
    const seen: string[] = [];
    const { rerender } = render(<Parent value="a" seen={seen} />);
    rerender(<Parent value="b" seen={seen} />);
    expect(seen).toEqual(['a', 'b']);
  });
});
