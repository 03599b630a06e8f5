// Files dropped on an element: whether something is being dragged over it, and the drop.
import { useState, type DragEvent } from 'react';

export interface FileDrop {
  dragging: boolean;
  onDragOver: (event: DragEvent<HTMLElement>) => void;
  onDragLeave: (event: DragEvent<HTMLElement>) => void;
  onDrop: (event: DragEvent<HTMLElement>) => void;
}

export function useFileDrop(onFiles: (files: File[]) => void): FileDrop {
  const [dragging, setDragging] = useState(false);
  return {
    dragging,
    onDragOver: (event) => {
      event.preventDefault();
      setDragging(true);
    },
    // Moving onto a child of the element is no leaving.
    onDragLeave: (event) => {
      if (event.currentTarget.contains(event.relatedTarget as Node | null)) return;
      setDragging(false);
    },
    onDrop: (event) => {
      event.preventDefault();
      setDragging(false);
      onFiles([...event.dataTransfer.files]);
    },
  };
}
