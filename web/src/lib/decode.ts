// Reading records that come from outside the page (the web service, the engine, sockets, local
// storage) into typed ones, once, where they enter: components only ever see what a decoder let
// through. A decoder either returns its value or throws a DecodeError naming the place that did
// not fit; `decode` turns that into undefined, so a caller falls back to its own failure text.
import { isRecord } from './json-reply';

export class DecodeError extends Error {
  constructor(readonly path: string, expected: string) {
    super(`${path || 'value'}: expected ${expected}`);
    this.name = 'DecodeError';
  }
}

export type Decoder<T> = (value: unknown, path: string) => T;
export type Decoded<D> = D extends Decoder<infer T> ? T : never;

// Only a record's own keys count, so a field named like an Object.prototype member reads as absent.
const own = (value: Record<string, unknown>, key: string): unknown =>
  Object.prototype.hasOwnProperty.call(value, key) ? value[key] : undefined;

function primitive<T>(expected: string, accepts: (value: unknown) => value is T): Decoder<T> {
  return (value, path) => {
    if (!accepts(value)) throw new DecodeError(path, expected);
    return value;
  };
}

export const text = primitive('text', (v): v is string => typeof v === 'string');
export const number = primitive('number', (v): v is number => typeof v === 'number' && Number.isFinite(v));
export const boolean = primitive('true or false', (v): v is boolean => typeof v === 'boolean');
// Any JSON value, kept as it came (payloads passed on whole).
export const anything: Decoder<unknown> = (value) => value;

// One of a closed set of texts.
export function oneOf<const T extends readonly string[]>(values: T): Decoder<T[number]> {
  return (value, path) => {
    if (typeof value !== 'string' || !values.includes(value)) throw new DecodeError(path, values.join(' | '));
    return value as T[number];
  };
}

// Absent or null reads as undefined; any other value must decode.
export function optional<T>(decoder: Decoder<T>): Decoder<T | undefined> {
  return (value, path) => (value === undefined || value === null ? undefined : decoder(value, path));
}

// A field that takes its default whenever it does not decode: absent, null or of another type.
export function withDefault<T>(decoder: Decoder<T>, fallback: T): Decoder<T> {
  return (value, path) => {
    try {
      return decoder(value, path);
    } catch (error) {
      if (error instanceof DecodeError) return fallback;
      throw error;
    }
  };
}

// An optional field that is left out whenever it does not decode: absent, null or of another type.
export const lenient = <T>(decoder: Decoder<T>): Decoder<T | undefined> => withDefault(optional(decoder), undefined);

// A list whose every item must decode.
export function arrayOf<T>(decoder: Decoder<T>): Decoder<T[]> {
  return (value, path) => {
    if (!Array.isArray(value)) throw new DecodeError(path, 'list');
    return value.map((item, i) => decoder(item, `${path}[${i}]`));
  };
}

// A list that keeps the items that decode and leaves the others out.
export function listOf<T>(decoder: Decoder<T>): Decoder<T[]> {
  return (value, path) => {
    if (!Array.isArray(value)) throw new DecodeError(path, 'list');
    const items: T[] = [];
    value.forEach((item, i) => {
      try {
        items.push(decoder(item, `${path}[${i}]`));
      } catch (error) {
        if (!(error instanceof DecodeError)) throw error;
      }
    });
    return items;
  };
}

// A map from text keys to values that must decode.
export function mapOf<T>(decoder: Decoder<T>): Decoder<Record<string, T>> {
  return (value, path) => {
    if (!isRecord(value)) throw new DecodeError(path, 'record');
    return Object.fromEntries(Object.keys(value).map((key) => [key, decoder(value[key], `${path}.${key}`)]));
  };
}

type Shape = Record<string, Decoder<unknown>>;
type Flat<T> = { [K in keyof T]: T[K] };
// Fields whose decoder may yield undefined are optional keys of the record.
export type RecordOf<S extends Shape> = Flat<
  { [K in keyof S as undefined extends Decoded<S[K]> ? never : K]: Decoded<S[K]> } & {
    [K in keyof S as undefined extends Decoded<S[K]> ? K : never]?: Decoded<S[K]>;
  }
>;

// A record with the shape's fields, in the shape's order; other keys are dropped, and a field
// that decodes to undefined is left out.
export function record<S extends Shape>(shape: S): Decoder<RecordOf<S>> {
  return (value, path) => {
    if (!isRecord(value)) throw new DecodeError(path, 'record');
    const out: Record<string, unknown> = {};
    for (const key of Object.keys(shape)) {
      const field = shape[key](own(value, key), path ? `${path}.${key}` : key);
      if (field !== undefined) out[key] = field;
    }
    return out as RecordOf<S>;
  };
}

// The decoded value, or undefined when it does not fit.
export function decode<T>(decoder: Decoder<T>, value: unknown): T | undefined {
  try {
    return decoder(value, '');
  } catch (error) {
    if (error instanceof DecodeError) return undefined;
    throw error;
  }
}

// A JSON text decoded, or undefined when it is not JSON or does not fit.
export function decodeJson<T>(decoder: Decoder<T>, json: string | null): T | undefined {
  if (json === null) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    return undefined;
  }
  return decode(decoder, value);
}
