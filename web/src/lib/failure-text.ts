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

// The text of any thrown or reported value: a command's error text (a string), an Error's
// message, another JSON value as its JSON text; `fallback` when that is empty or there is none.
export function textOf(value: unknown, fallback = ''): string {
  if (value === null || value === undefined) return fallback;
  if (typeof value === 'string') return value || fallback;
  if (value instanceof Error) return value.message || fallback;
  let text: string | undefined;
  try {
    text = JSON.stringify(value);
  } catch {
    text = String(value);
  }
  return text || fallback;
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
