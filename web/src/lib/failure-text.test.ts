import { describe, expect, it } from 'vitest';
import { refusalText, TEXT_DEPTH, TEXT_LENGTH, textOf } from './failure-text';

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

  // A payload or refused reply is shaped by whoever sent it: turning it into text must neither
  // throw (a listener that throws leaves its view waiting for ever) nor yield a wall of text.
  const nested = (depth: number, inner: (v: unknown) => unknown = (v) => [v]) => {
    let value: unknown = 1;
    for (let i = 0; i < depth; i++) value = inner(value);
    return value;
  };
  const cyclic: Record<string, unknown> = { a: 1 };
  cyclic.self = cyclic;
  const throwing = { get field() { throw new Error('getter'); } };
  const toStringThrows = { toJSON() { throw new Error('toJSON'); }, toString() { throw new Error('toString'); } };
  it.each([
    ['80,000 nested arrays', nested(80_000)],
    ['80,000 nested records', nested(80_000, (v) => ({ v }))],
    ['one level past the depth', nested(TEXT_DEPTH + 1)],
    ['a cycle', cyclic],
    ['a throwing getter', throwing],
    ['a value whose every text conversion throws', toStringThrows],
    ['a long list', Array.from({ length: 1_000_000 }, () => 0)],
    ['a text one character past the length', ['x'.repeat(TEXT_LENGTH - 3)]],
    ['deep big integers, which JSON cannot hold', nested(80_000, (v) => [v, 1n])],
  ])('of %s: the fallback', (_name, value) => {
    expect(textOf(value, '失败')).toBe('失败');
  });

  it.each([
    ['as deep as the bound', nested(TEXT_DEPTH), `${'['.repeat(TEXT_DEPTH)}1${']'.repeat(TEXT_DEPTH)}`],
    ['as long as the bound', ['x'.repeat(TEXT_LENGTH - 4)], `["${'x'.repeat(TEXT_LENGTH - 4)}"]`],
  ])('of a value %s: its text', (_name, value, text) => {
    expect(textOf(value, '失败')).toBe(text);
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

  it('a message nested past the bound takes the status', () => {
    let message: unknown = [];
    for (let i = 0; i < 80_000; i++) message = [message];
    expect(refusalText(400, { message }, ['message'])).toBe('请求失败 (400)');
  });
});
