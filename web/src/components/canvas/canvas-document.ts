// The canvas's document: its layers, the selection, the open edit, the text being edited and the
// tool. Every change is a pure step; new layers and ids come in with the action, so steps stay pure.
// An edit belongs to the layer it began on, and the rules that end it live here alone.
import { bringToFront, duplicateOf, reorder, sendToBack, updateLayer } from './layers';
import type { Box, CanvasLayer, EditMode, Tool } from './types';

// The edit open on one layer; an inpaint edit carries its mask buffer.
export interface OpenEdit {
  mode: Exclude<EditMode, 'none'>;
  layerId: string;
  mask: HTMLCanvasElement | null;
}

export interface CanvasDocument {
  layers: CanvasLayer[];
  selectedId: string | null;
  edit: OpenEdit | null;
  editingTextId: string | null;
  tool: Tool;
}

export type DocumentAction =
  | { type: 'select'; id: string | null }
  // A new layer (a generated image), selected.
  | { type: 'add'; layer: CanvasLayer }
  | { type: 'delete'; id: string }
  | { type: 'duplicate'; id: string; copyId: string }
  | { type: 'toggle'; id: string }
  | { type: 'reorder'; from: number; to: number }
  | { type: 'front'; id: string }
  | { type: 'back'; id: string }
  | { type: 'move'; id: string; x: number; y: number }
  | { type: 'resize'; id: string; box: Box }
  | { type: 'open-edit'; edit: OpenEdit }
  | { type: 'end-edit' }
  // Escape: ends the open edit, or else drops the selection.
  | { type: 'escape' }
  // The text tool adds the given layer with its text open instead of staying chosen.
  | { type: 'choose-tool'; tool: Exclude<Tool, 'text'> }
  | { type: 'choose-tool'; tool: 'text'; layer: CanvasLayer }
  | { type: 'edit-text'; id: string }
  // The edited text, or null when the edit was cancelled.
  | { type: 'text-done'; id: string; value: string | null }
  // An edit's result: the layer's new image and box; the edit on that layer ends.
  | { type: 'edited'; id: string; url: string; box?: Box };

export const openDocument = (layers: CanvasLayer[]): CanvasDocument => ({
  layers,
  selectedId: null,
  edit: null,
  editingTextId: null,
  tool: 'select',
});

const endEdit = (doc: CanvasDocument, tool: Tool = 'select'): CanvasDocument => ({ ...doc, edit: null, tool });

const select = (doc: CanvasDocument, id: string | null): CanvasDocument => ({
  ...(doc.edit && doc.edit.layerId !== id ? endEdit(doc) : doc),
  selectedId: id,
});

const withLayers = (doc: CanvasDocument, layers: CanvasLayer[]): CanvasDocument => ({ ...doc, layers });

const added = (doc: CanvasDocument, layer: CanvasLayer): CanvasDocument =>
  select(withLayers(doc, [...doc.layers, layer]), layer.id);

export function documentStep(doc: CanvasDocument, action: DocumentAction): CanvasDocument {
  switch (action.type) {
    case 'select':
      return select(doc, action.id);
    case 'add':
      return added(doc, action.layer);
    case 'delete': {
      const left = withLayers(doc, doc.layers.filter((l) => l.id !== action.id));
      // Any open edit ends, and the tool stays as it is.
      const ended = left.edit ? endEdit(left, left.tool) : left;
      return ended.selectedId === action.id ? select(ended, null) : ended;
    }
    case 'duplicate': {
      const copy = duplicateOf(doc.layers, action.id, action.copyId);
      return copy ? added(doc, copy) : doc;
    }
    case 'toggle': {
      const layer = doc.layers.find((l) => l.id === action.id);
      if (!layer) return doc;
      const toggled = withLayers(doc, updateLayer(doc.layers, action.id, { visible: !layer.visible }));
      return layer.visible && doc.edit?.layerId === action.id ? endEdit(toggled) : toggled;
    }
    case 'reorder':
      return withLayers(doc, reorder(doc.layers, action.from, action.to));
    case 'front':
      return withLayers(doc, bringToFront(doc.layers, action.id));
    case 'back':
      return withLayers(doc, sendToBack(doc.layers, action.id));
    case 'move':
      return withLayers(doc, updateLayer(doc.layers, action.id, { x: action.x, y: action.y }));
    case 'resize':
      return withLayers(doc, updateLayer(doc.layers, action.id, action.box));
    case 'open-edit': {
      const selected = { ...select(doc, action.edit.layerId), edit: action.edit };
      return action.edit.mode === 'inpaint' ? { ...selected, tool: 'brush' } : selected;
    }
    case 'end-edit':
      return endEdit(doc);
    case 'escape':
      return doc.edit ? endEdit(doc) : select(doc, null);
    case 'choose-tool':
      if (action.tool === 'text') {
        const ended = doc.edit ? endEdit(doc) : doc;
        return { ...added(ended, action.layer), editingTextId: action.layer.id, tool: 'select' };
      }
      if (doc.edit && action.tool !== 'brush') return endEdit(doc, action.tool);
      return { ...doc, tool: action.tool };
    case 'edit-text':
      return { ...doc, editingTextId: action.id };
    case 'text-done': {
      const done = { ...doc, editingTextId: null };
      return action.value === null ? done : withLayers(done, updateLayer(doc.layers, action.id, { text: action.value }));
    }
    case 'edited': {
      const replaced = withLayers(doc, updateLayer(doc.layers, action.id, { ...action.box, url: action.url }));
      return doc.edit?.layerId === action.id ? endEdit(replaced) : replaced;
    }
  }
}

const holdsImage = (layer: CanvasLayer | undefined): layer is CanvasLayer & { url: string } => Boolean(layer?.url);

// The selected layer of the open edit, if it still holds an image.
export function editTarget(doc: CanvasDocument): (CanvasLayer & { url: string }) | null {
  const layer = doc.layers.find((l) => l.id === doc.selectedId);
  return doc.edit && holdsImage(layer) && layer.id === doc.edit.layerId ? layer : null;
}
