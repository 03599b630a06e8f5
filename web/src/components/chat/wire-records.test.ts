import { describe, expect, it } from 'vitest';
import { decodeModelList, decodeReplyFrame } from './wire-records';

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
