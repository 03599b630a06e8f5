// The text being written: the slash menu it opens and the box, which grows with it.
import { useCallback, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { slashMenuItems } from './slash-commands';

const INPUT_MAX_HEIGHT = 200;

// One line while empty, else the content's height up to the limit (then it scrolls).
function fitHeight(box: HTMLTextAreaElement | null) {
  if (!box) return;
  box.style.height = 'auto';
  if (box.value) box.style.height = `${Math.min(box.scrollHeight, INPUT_MAX_HEIGHT)}px`;
}

export interface ChatInput {
  text: string;
  slashOpen: boolean;
  box: RefObject<HTMLTextAreaElement>;
  change(text: string): void;
  // Writes a text into the box and puts the caret there.
  suggest(text: string): void;
  reset(): void;
  closeSlash(): void;
}

export function useChatInput(): ChatInput {
  const [text, setText] = useState('');
  const [slashOpen, setSlashOpen] = useState(false);
  const box = useRef<HTMLTextAreaElement>(null);

  useLayoutEffect(() => fitHeight(box.current), [text]);

  const change = useCallback((next: string) => {
    setText(next);
    setSlashOpen(slashMenuItems(next) !== null);
  }, []);
  const closeSlash = useCallback(() => setSlashOpen(false), []);

  return {
    text,
    slashOpen,
    box,
    change,
    suggest: (next) => {
      change(next);
      box.current?.focus();
    },
    reset: () => {
      setText('');
      setSlashOpen(false);
    },
    closeSlash,
  };
}
