// The document as state that handlers read at once through the ref, changed only by its steps.
import { useCallback } from 'react';
import { useLiveState } from '../../lib/use-live-state';
import { documentStep, openDocument, type CanvasDocument, type DocumentAction } from './canvas-document';
import type { CanvasLayer } from './types';

export type DocumentDispatch = (action: DocumentAction) => void;
export type DocumentRef = { readonly current: CanvasDocument };

export interface CanvasDocumentState {
  doc: CanvasDocument;
  docRef: DocumentRef;
  dispatch: DocumentDispatch;
}

export function useCanvasDocument(initialLayers: CanvasLayer[]): CanvasDocumentState {
  const [doc, docRef, setDoc] = useLiveState<CanvasDocument>(openDocument(initialLayers));
  const dispatch = useCallback<DocumentDispatch>((action) => setDoc((current) => documentStep(current, action)), [setDoc]);
  return { doc, docRef, dispatch };
}
