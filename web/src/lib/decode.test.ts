import { describe, expect, it } from 'vitest';
import {
  anything,
  arrayOf,
  boolean,
  decode,
  decodeJson,
  lenient,
  listOf,
  mapOf,
  number,
  oneOf,
  optional,
  record,
  text,
  withDefault,
  type Decoder,
} from './decode';

const user = record({
  id: text,
  name: withDefault(text, ''),
  avatar: optional(text),
  role: withDefault(oneOf(['admin', 'user'] as const), 'user'),
  plan: optional(oneOf(['free', 'pro'] as const)),
});

describe('decode', () => {
  it.each<[string, Decoder<unknown>, unknown, unknown]>([
    ['text', text, 'a', 'a'],
    ['a number is no text', text, 42, undefined],
    ['finite numbers only', number, Number.NaN, undefined],
    ['number', number, 1.5, 1.5],
    ['boolean', boolean, false, false],
    ['a text is no boolean', boolean, 'true', undefined],
    ['one of a set', oneOf(['a', 'b']), 'b', 'b'],
    ['a prototype member is not in the set', oneOf(['a', 'b']), 'constructor', undefined],
    ['optional reads null as absent', optional(text), null, undefined],
    ['optional still refuses another type', record({ a: optional(text) }), { a: 1 }, undefined],
    ['a default stands for another type', withDefault(text, '-'), { nested: true }, '-'],
    ['a lenient field of another type is left out', record({ a: lenient(text) }), { a: {} }, {}],
    ['a list refuses one bad item', arrayOf(number), [1, 'x'], undefined],
    ['listOf leaves bad items out', listOf(number), [1, 'x', 2], [1, 2]],
    ['a record is not a list', record({}), [], undefined],
    ['a map decodes each value', mapOf(number), { a: 1, b: 2 }, { a: 1, b: 2 }],
    ['anything passes', anything, { a: [1] }, { a: [1] }],
  ])('%s', (_name, decoder, value, expected) => {
    expect(decode(decoder, value)).toEqual(expected);
  });

  it.each([
    ['fields of the wrong type take their defaults', { id: 'u', name: 42, role: 'root' }, { id: 'u', name: '', role: 'user' }],
    ['unknown keys are dropped and absent optionals stay absent', { id: 'u', name: 'A', extra: 1 }, { id: 'u', name: 'A', role: 'user' }],
    ['a missing required field refuses the record', { name: 'A' }, undefined],
    ['an optional field of the wrong type refuses it', { id: 'u', plan: 'gold' }, undefined],
    ['prototype members are not fields', Object.create({ id: 'inherited' }), undefined],
  ])('a record: %s', (_name, value, expected) => {
    expect(decode(user, value)).toEqual(expected);
  });

  it('reads stored JSON text, and refuses text that is not JSON', () => {
    expect(decodeJson(user, '{"id":"u","name":"A"}')).toEqual({ id: 'u', name: 'A', role: 'user' });
    expect(decodeJson(user, '{"id":')).toBeUndefined();
    expect(decodeJson(user, null)).toBeUndefined();
  });

  it("lets a decoder's own fault through instead of reading it as a misfit", () => {
    const faulty: Decoder<string> = () => {
      throw new TypeError('bug');
    };
    expect(() => decode(withDefault(faulty, ''), 'x')).toThrow(TypeError);
  });
});
