// The latest render's value, for handlers and effects that run later but must not start again
// when it changes: callbacks a parent hands in anew at every render, options read by a reply.
import { useRef } from 'react';

export function useLatest<T>(value: T): { readonly current: T } {
  const ref = useRef(value);
  // Written while rendering, so a child's effect calling back in already sees this render's value.
  ref.current = value;
  return ref;
}
