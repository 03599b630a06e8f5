import { describe, expect, it } from 'vitest';
import { documentStep, openDocument, type CanvasDocument, type DocumentAction } from './canvas-document';
import { layer } from './layer-fixture.test-support';
import type { Tool } from './types';

const newText = layer('new', { type: 'text', url: undefined, text: '双击编辑文字', zIndex: 4 });
const inpaintingA: CanvasDocument = {
  ...openDocument([layer('a'), layer('b', { zIndex: 2 }), layer('t', { type: 'text', url: undefined, zIndex: 3 })]),
  selectedId: 'a',
  edit: { mode: 'inpaint', layerId: 'a', mask: null },
  tool: 'brush',
};
// The open edit's layer, the tool and the selection.
type Outcome = [string | null, Tool, string | null];
const outcome = (doc: CanvasDocument): Outcome => [doc.edit?.layerId ?? null, doc.tool, doc.selectedId];
const open = (mode: 'inpaint' | 'outpaint', layerId: string): DocumentAction => ({
  type: 'open-edit',
  edit: { mode, layerId, mask: null },
});

describe('an open edit belongs to its layer', () => {
  it.each<[string, DocumentAction, Outcome]>([
    ['selecting its own layer keeps it', { type: 'select', id: 'a' }, ['a', 'brush', 'a']],
    ['selecting another layer ends it', { type: 'select', id: 'b' }, [null, 'select', 'b']],
    ['a press on the background ends it', { type: 'select', id: null }, [null, 'select', null]],
    ['deleting another layer ends it, the tool staying', { type: 'delete', id: 'b' }, [null, 'brush', 'a']],
    ['deleting its layer also drops the selection', { type: 'delete', id: 'a' }, [null, 'brush', null]],
    ['a duplicate is selected and ends it', { type: 'duplicate', id: 'a', copyId: 'copy' }, [null, 'select', 'copy']],
    ['hiding its layer ends it', { type: 'toggle', id: 'a' }, [null, 'select', 'a']],
    ['hiding another layer keeps it', { type: 'toggle', id: 'b' }, ['a', 'brush', 'a']],
    ['the brush keeps it', { type: 'choose-tool', tool: 'brush' }, ['a', 'brush', 'a']],
    ['another tool ends it and is chosen', { type: 'choose-tool', tool: 'pan' }, [null, 'pan', 'a']],
    ['the text tool ends it and selects the new text', { type: 'choose-tool', tool: 'text', layer: newText }, [null, 'select', 'new']],
    ['a generated layer is selected and ends it', { type: 'add', layer: layer('gen') }, [null, 'select', 'gen']],
    ['Escape ends it and keeps the selection', { type: 'escape' }, [null, 'select', 'a']],
    ['closing it', { type: 'end-edit' }, [null, 'select', 'a']],
    ['its result ends it', { type: 'edited', id: 'a', url: 'new.png' }, [null, 'select', 'a']],
    ['a result for another layer keeps it', { type: 'edited', id: 'b', url: 'new.png' }, ['a', 'brush', 'a']],
    ['an outpaint of another layer replaces it', open('outpaint', 'b'), ['b', 'select', 'b']],
  ])('%s', (_name, action, expected) => {
    expect(outcome(documentStep(inpaintingA, action))).toEqual(expected);
  });
});

describe('without an open edit', () => {
  const plain: CanvasDocument = { ...inpaintingA, edit: null, tool: 'eraser' };

  it.each<[string, DocumentAction, Outcome]>([
    ['Escape drops the selection', { type: 'escape' }, [null, 'eraser', null]],
    ['the brush is chosen', { type: 'choose-tool', tool: 'brush' }, [null, 'brush', 'a']],
    ['an inpaint edit selects its layer and takes the brush', open('inpaint', 'b'), ['b', 'brush', 'b']],
    ['an outpaint edit leaves the tool', open('outpaint', 'b'), ['b', 'eraser', 'b']],
    ['duplicating a missing layer changes nothing', { type: 'duplicate', id: 'gone', copyId: 'copy' }, [null, 'eraser', 'a']],
  ])('%s', (_name, action, expected) => {
    expect(outcome(documentStep(plain, action))).toEqual(expected);
  });

  it('the text tool adds its layer with the text open, at the top of the list', () => {
    const next = documentStep(plain, { type: 'choose-tool', tool: 'text', layer: newText });
    expect(next.layers.map((l) => l.id)).toEqual(['a', 'b', 't', 'new']);
    expect(next.editingTextId).toBe('new');
  });

  it('a finished text edit stores the text; a cancelled one stores nothing; both close the field', () => {
    const editing = documentStep(plain, { type: 'edit-text', id: 't' });
    expect(editing.editingTextId).toBe('t');
    const stored = documentStep(editing, { type: 'text-done', id: 't', value: '标题' });
    expect([stored.editingTextId, stored.layers[2].text]).toEqual([null, '标题']);
    const cancelled = documentStep(editing, { type: 'text-done', id: 't', value: null });
    expect(cancelled.editingTextId).toBeNull();
    expect(cancelled.layers).toBe(plain.layers);
  });

  it('a move or resize changes that layer only, and the others stay the same objects', () => {
    const moved = documentStep(plain, { type: 'move', id: 'b', x: 150, y: 120 });
    expect(moved.layers[1]).toMatchObject({ x: 150, y: 120, width: 100 });
    expect(moved.layers[0]).toBe(plain.layers[0]);
    const resized = documentStep(moved, { type: 'resize', id: 'b', box: { x: 150, y: 120, width: 160, height: 140 } });
    expect(resized.layers[1]).toMatchObject({ x: 150, y: 120, width: 160, height: 140 });
  });

  it('an outpaint result takes the new image and box; showing a hidden layer again', () => {
    const box = { x: -50, y: 0, width: 150, height: 100 };
    const edited = documentStep(plain, { type: 'edited', id: 'a', url: 'wide.png', box });
    expect(edited.layers[0]).toMatchObject({ ...box, url: 'wide.png' });
    const hidden = documentStep(plain, { type: 'toggle', id: 'b' });
    expect(documentStep(hidden, { type: 'toggle', id: 'b' }).layers[1].visible).toBe(true);
  });
});
