import { describe, expect, it } from 'vitest';
import { decodeModelList, decodePostedReply, decodeReplyFrame, decodeUpload } from './wire-records';

const model = { id: 'm1', name: '模型一', description: '快', vision: true, reasoning: false, brand: 'A' };

describe('decodeModelList', () => {
  it.each([
    ['a whole list', { success: true, data: [model] }, [model]],
    ['not successful', { success: false, data: [model] }, []],
    ['no success flag', { data: [model] }, []],
    ['a list that is no list', { success: true, data: { 0: model } }, []],
    ['no record', 'models', []],
    // An object brand crashed the header, an object description the menu.
    ['fields of another type take their defaults', { success: true, data: [{ ...model, brand: { x: 1 }, description: { y: 2 }, vision: 'yes', reasoning: 1, isLocal: 'no' }] },
      [{ ...model, brand: '', description: '', vision: false, reasoning: false }]],
    ['missing fields too, and a local mark is kept', { success: true, data: [{ id: 'm2', name: 'n', isLocal: true }] },
      [{ id: 'm2', name: 'n', description: '', vision: false, reasoning: false, brand: '', isLocal: true }]],
    ['a model without a text id or name is left out', { success: true, data: [{ ...model, id: 5 }, { ...model, name: null }, null, model] }, [model]],
  ])('%s', (_name, body, expected) => {
    expect(decodeModelList(body)).toEqual(expected);
  });
});

describe('decodeUpload', () => {
  const stored = { success: true, data: { url: '/u/a.png', originalName: 'a.png', category: 'image' } };
  it.each([
    ['stored, with its name and kind', stored, false, { kind: 'stored', url: '/u/a.png', name: 'a.png', category: 'image' }],
    ['stored without a name or kind of text', { success: true, data: { url: '/u/a', originalName: 3 } }, false,
      { kind: 'stored', url: '/u/a', name: undefined, category: undefined }],
    ['refused by the service, under any status', { success: false }, true, { kind: 'refused' }],
    ['a stored answer under a refused status', stored, true, { kind: 'unavailable' }],
    ['no success flag', { data: stored.data }, false, { kind: 'unavailable' }],
    ['an empty address', { success: true, data: { url: '' } }, false, { kind: 'unavailable' }],
    ['no record', 'ok', false, { kind: 'unavailable' }],
  ])('%s', (_name, body, refused, outcome) => {
    expect(decodeUpload(body, refused)).toEqual(outcome);
  });
});

describe('decodePostedReply', () => {
  it.each([
    ['the nested content first', { content: 'outer', data: { content: 'inner' } }, 'inner'],
    ['an empty nested content gives way', { content: 'outer', data: { content: '' } }, 'outer'],
    ['content of another type is none', { content: { x: 1 }, data: { content: 2 } }, null],
    ['no record', ['a'], null],
  ])('%s', (_name, body, text) => {
    expect(decodePostedReply(body)).toBe(text);
  });
});

describe('decodeReplyFrame', () => {
  it.each([
    ['a chunk', '{"type":"chunk","content":"a"}', { type: 'chunk', content: 'a' }],
    ['content of another type reads as empty', '{"type":"chunk","content":{"x":1}}', { type: 'chunk', content: '' }],
    ['no type', '{"content":"a"}', { type: '', content: 'a' }],
    ['not JSON', '{"type":', undefined],
    ['no record', '[1]', undefined],
    ['a binary frame', new ArrayBuffer(2), undefined],
  ])('%s', (_name, data, expected) => {
    expect(decodeReplyFrame(data)).toEqual(expected);
  });
});
