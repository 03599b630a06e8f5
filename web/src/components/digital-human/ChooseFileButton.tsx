// A button that chooses one file: inside the desktop the shell's dialog does, in a browser a hidden input.
import { useRef, type ReactNode } from 'react';

interface ChooseFileButtonProps {
  desktop: boolean;
  className: string;
  accept: string;
  // The desktop's dialog.
  onChoose: () => void;
  // The file the browser's input chose.
  onFile: (file: File) => void;
  children: ReactNode;
}

export function ChooseFileButton({ desktop, className, accept, onChoose, onFile, children }: ChooseFileButtonProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <>
      <button type="button" className={className} onClick={() => (desktop ? onChoose() : input.current?.click())}>
        {children}
      </button>
      <input
        ref={input}
        type="file"
        accept={accept}
        hidden
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) onFile(file);
        }}
      />
    </>
  );
}
