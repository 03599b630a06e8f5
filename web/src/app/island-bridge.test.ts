import { describe, expect, it } from 'vitest';
import { notificationFor } from './island-bridge';

describe('notificationFor', () => {
  it.each([
    ['nothing shown', null, null],
    ['idle', { type: 'idle', title: 't', body: 'b' }, null],
    ['thinking without body', { type: 'thinking', title: 'AI 思考中' }, { title: 'AI 思考中', body: 'AI 思考中…' }],
    ['no title', { type: 'notification', body: 'b' }, { title: 'Pelkin', body: 'b' }],
    ['empty body', { type: 'notification', title: 't', body: '' }, null],
    ['progress without body', { type: 'progress', title: 't', progress: 0.5 }, null],
  ] as const)('%s', (_name, data, expected) => {
    expect(notificationFor(data)).toEqual(expected);
  });
});
