import { describe, expect, it } from 'vitest';
import { refusalText, textOf } from './failure-text';

describe('textOf', () => {
  it.each([
    ['a command text', '数字人引擎服务未运行', '', '数字人引擎服务未运行'],
    ['an error object', new Error('当前不在桌面客户端中运行'), '', '当前不在桌面客户端中运行'],
    ['null', null, '', ''],
    ['nothing, with a fallback', undefined, '请求失败', '请求失败'],
    ['an empty text, with a fallback', '', '发生未知错误', '发生未知错误'],
    ['an error without a message, with a fallback', new Error(''), '发生未知错误', '发生未知错误'],
    ['another JSON value', { code: 3 }, '', '{"code":3}'],
    ['a value JSON cannot hold', 10n, '', '10'],
  ])('of %s', (_name, value, fallback, expected) => {
    expect(textOf(value, fallback)).toBe(expected);
  });
});

describe('refusalText', () => {
  const IMAGE = ['message', 'error', 'detail'];
  const WORK = ['message', 'error'];
  it.each([
    [IMAGE, { message: '', error: 'busy', detail: 'd' }, 'busy'],
    [IMAGE, { detail: 'd' }, 'd'],
    [WORK, { detail: 'd' }, '请求失败 (429)'],
    [WORK, { message: 'quota', error: 'e' }, 'quota'],
    [WORK, { message: null, error: 'e' }, 'e'],
    [WORK, { message: { code: 1 } }, '{"code":1}'],
    [IMAGE, undefined, '请求失败 (429)'],
    [IMAGE, ['busy'], '请求失败 (429)'],
  ])('with the keys %j of %j', (keys, reply, text) => {
    expect(refusalText(429, reply, keys)).toBe(text);
  });

  it.each([
    ['a view\'s own failed text takes the status', 500, { message: 'm' }, [], '上传失败', '上传失败 (500)'],
    ['a key\'s text still comes first', 500, { error: '密码错误' }, ['error'], '上传失败', '密码错误'],
  ])('%s', (_name, status, reply, keys, failed, text) => {
    expect(refusalText(status, reply, keys, failed)).toBe(text);
  });
});
