// Turning failures into the texts the views show: a thrown value, or a request the web service
// refused. Texts that more than one view shows are named here, once.
import { HttpError } from '@pelkin/api';
import { isRecord } from './json-reply';

export const UNKNOWN_FAILURE = '发生未知错误，请稍后重试';
export const NO_IMAGE_RETURNED = '未返回任何图片，请稍后重试';
export const NO_PROMPT = '请输入提示词';
export const NO_MODEL = '请选择模型';
// A request that failed without a text of its own; a refusal adds its status.
export const REQUEST_FAILED = '请求失败';

// A value turned into text no deeper or longer than this; past either it is no text worth showing,
// and turning a deeper one into text could exhaust the stack.
export const TEXT_DEPTH = 32;
export const TEXT_LENGTH = 2000;

// The text of any thrown or reported value: a command's error text (a string), an Error's
// message, another JSON value as its JSON text; `fallback` when that is empty, there is none, or
// it lies past the bounds. It never throws, whatever the value holds (cycles, throwing getters).
export function textOf(value: unknown, fallback = ''): string {
  try {
    if (value === null || value === undefined) return fallback;
    if (typeof value === 'string') return value || fallback;
    if (value instanceof Error) return value.message || fallback;
    if (typeof value === 'object' && !withinBounds(value)) return fallback;
    const text = jsonText(value);
    return text && text.length <= TEXT_LENGTH ? text : fallback;
  } catch {
    return fallback;
  }
}

function jsonText(value: unknown): string | undefined {
  try {
    return JSON.stringify(value);
  } catch {
    // A value JSON cannot hold, such as a big integer.
    return String(value);
  }
}

// Whether a value's text stays within the bounds, by a walk without recursion that stops at the
// first bound it passes: each item counts at least one character, a text or key its length.
function withinBounds(value: object): boolean {
  let budget = TEXT_LENGTH;
  const stack: { item: unknown; depth: number }[] = [{ item: value, depth: 1 }];
  for (let next = stack.pop(); next; next = stack.pop()) {
    const { item, depth } = next;
    budget -= typeof item === 'string' ? item.length + 2 : 1;
    if (budget < 0) return false;
    if (typeof item !== 'object' || item === null) continue;
    if (depth > TEXT_DEPTH) return false;
    if (Array.isArray(item)) {
      for (let i = 0; i < item.length && budget >= 0; i++, budget--) stack.push({ item: item[i], depth: depth + 1 });
      continue;
    }
    for (const [key, field] of Object.entries(item)) {
      budget -= key.length + 3;
      if (budget < 0) return false;
      stack.push({ item: field, depth: depth + 1 });
    }
  }
  return budget >= 0;
}

// A refused request: the first of the reply's `keys` that holds a text (each view names its own,
// in order), else the view's `failed` text with the status.
export function refusalText(status: number, reply: unknown, keys: readonly string[], failed = REQUEST_FAILED): string {
  if (isRecord(reply)) {
    for (const key of keys) {
      const text = textOf(reply[key]);
      if (text) return text;
    }
  }
  return `${failed} (${status})`;
}

// For a request's rejection: a refused status becomes an error with the view's text (as
// `refusalText`); any other failure passes on unchanged.
export function refusedAs(keys: readonly string[], failed = REQUEST_FAILED): (error: unknown) => never {
  return (error) => {
    if (error instanceof HttpError) throw new Error(refusalText(error.status, error.reply, keys, failed));
    throw error;
  };
}
