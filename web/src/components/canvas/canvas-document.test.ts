import { describe, expect, it } from 'vitest';
import { documentStep, openDocument, type CanvasDocument, type DocumentAction } from './canvas-document';
import { layer } from './layer-fixture.test-support';

const newText = layer('new', { type: 'text', url: undefined, text: '双击编辑文字', zIndex: 4 });
const inpaintingA: CanvasDocument = {
  ...openDocument([layer('a'), layer('b', { zIndex: 2 }), layer('t', { type: 'text', url: undefined, zIndex: 3 })]),
  selectedId: 'a',
  edit: { mode: 'inpaint', layerId: 'a', mask: null },
  tool: 'brush',
};
const summary = (doc: CanvasDocument) => ({ edit: doc.edit?.layerId ?? null, tool: doc.tool, selected: doc.selectedId });

describe('an open edit belongs to its layer', () => {
  it.each<[string, DocumentAction, ReturnType<typeof summary>]>([
    ['selecting its own layer keeps it', { type: 'select', id: 'a' }, { edit: 'a', tool: 'brush', selected: 'a' }],
    ['selecting another layer ends it', { type: 'select', id: 'b' }, { edit: null, tool: 'select', selected: 'b' }],
    ['a press on the background ends it', { type: 'select', id: null }, { edit: null, tool: 'select', selected: null }],
    ['deleting another layer ends it, the tool staying', { type: 'delete', id: 'b' }, { edit: null, tool: 'brush', selected: 'a' }],
    ['deleting its layer also drops the selection', { type: 'delete', id: 'a' }, { edit: null, tool: 'brush', selected: null }],
    ['a duplicate is selected and ends it', { type: 'duplicate', id: 'a', copyId: 'copy' }, { edit: null, tool: 'select', selected: 'copy' }],
    ['hiding its layer ends it', { type: 'toggle', id: 'a' }, { edit: null, tool: 'select', selected: 'a' }],
    ['hiding another layer keeps it', { type: 'toggle', id: 'b' }, { edit: 'a', tool: 'brush', selected: 'a' }],
    ['the brush keeps it', { type: 'choose-tool', tool: 'brush' }, { edit: 'a', tool: 'brush', selected: 'a' }],
    ['another tool ends it and is chosen', { type: 'choose-tool', tool: 'pan' }, { edit: null, tool: 'pan', selected: 'a' }],
    ['the text tool ends it and selects the new text', { type: 'choose-tool', tool: 'text', layer: newText }, { edit: null, tool: 'select', selected: 'new' }],
    ['a generated layer is selected and ends it', { type: 'add', layer: layer('gen') }, { edit: null, tool: 'select', selected: 'gen' }],
    ['Escape ends it and keeps the selection', { type: 'escape' }, { edit: null, tool: 'select', selected: 'a' }],
    ['closing it', { type: 'end-edit' }, { edit: null, tool: 'select', selected: 'a' }],
    ['its result ends it', { type: 'edited', id: 'a', url: 'new.png' }, { edit: null, tool: 'select', selected: 'a' }],
    ['a result for another layer keeps it', { type: 'edited', id: 'b', url: 'new.png' }, { edit: 'a', tool: 'brush', selected: 'a' }],
    ['an outpaint of another layer replaces it', { type: 'open-edit', edit: { mode: 'outpaint', layerId: 'b', mask: null } }, { edit: 'b', tool: 'select', selected: 'b' }],
  ])('%s', (_name, action, expected) => {
    expect(summary(documentStep(inpaintingA, action))).toEqual(expected);
  });
});

describe('without an open edit', () => {
  const plain: CanvasDocument = { ...inpaintingA, edit: null, tool: 'eraser' };

  it.each<[string, DocumentAction, ReturnType<typeof summary>]>([
    ['Escape drops the selection', { type: 'escape' }, { edit: null, tool: 'eraser', selected: null }],
    ['the brush is chosen', { type: 'choose-tool', tool: 'brush' }, { edit: null, tool: 'brush', selected: 'a' }],
    ['an inpaint edit selects its layer and takes the brush', { type: 'open-edit', edit: { mode: 'inpaint', layerId: 'b', mask: null } }, { edit: 'b', tool: 'brush', selected: 'b' }],
    ['an outpaint edit leaves the tool', { type: 'open-edit', edit: { mode: 'outpaint', layerId: 'b', mask: null } }, { edit: 'b', tool: 'eraser', selected: 'b' }],
    ['duplicating a missing layer changes nothing', { type: 'duplicate', id: 'gone', copyId: 'copy' }, { edit: null, tool: 'eraser', selected: 'a' }],
  ])('%s', (_name, action, expected) => {
    expect(summary(documentStep(plain, action))).toEqual(expected);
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
