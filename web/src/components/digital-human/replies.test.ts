import { describe, expect, it } from 'vitest';
import { commandReply } from '../../lib/command-reply';
import { generationReply } from '../../lib/native-records';
import { fractionToPercent, pipelineErrorText, pipelineOutcome, toGenerationResult, withInstalled } from './replies';

describe('pipeline done', () => {
  const full = {
    video_path: '/out/v.mp4',
    audio_duration: 12.5,
    total_duration: 40,
    optimized_script: '优化稿',
    stages: [{ description: 'TTS' }, { description: '云端合成' }],
  };

  it.each([
    [
      'completed with a full result',
      'completed',
      full,
      null,
      { ok: true, result: { videoPath: '/out/v.mp4', duration: 12.5, resolution: '720p', modelUsed: 'TTS → 云端合成', processingTime: 40 }, optimizedScript: '优化稿' },
    ],
    [
      'completed with an empty result',
      'completed',
      {},
      null,
      { ok: true, result: { videoPath: '', duration: 0, resolution: '720p', modelUsed: '云端管线', processingTime: 0 }, optimizedScript: '' },
    ],
    ['completed without a result', 'completed', null, null, { ok: false, error: '管线执行失败' }],
    ['failed with a text', 'failed', null, '额度不足', { ok: false, error: '额度不足' }],
    ['failed with an empty text', 'failed', null, '', { ok: false, error: '管线执行失败' }],
    ['failed with an object', 'failed', null, { code: 7 }, { ok: false, error: '{"code":7}' }],
    ['failed with a number', 'failed', null, 42, { ok: false, error: '42' }],
  ])('%s', (_name, status, result, error, expected) => {
    expect(pipelineOutcome(status, result, error, '720p')).toEqual(expected);
  });

  it('a deadline error without text falls back', () => {
    expect(pipelineErrorText('管线任务超时')).toBe('管线任务超时');
    expect(pipelineErrorText(null)).toBe('管线执行失败');
  });
});

describe('replies', () => {
  it('reads the generation result into camelCase, and refuses one without its video as a failed command', async () => {
    const reply = { video_path: '/v.mp4', duration: 3, resolution: '512', model_used: 'musetalk', processing_time: 9, extra: 1 };
    expect(toGenerationResult(await commandReply('dh_generate', generationReply, Promise.resolve(reply)))).toEqual({
      videoPath: '/v.mp4',
      duration: 3,
      resolution: '512',
      modelUsed: 'musetalk',
      processingTime: 9,
    });
    await expect(commandReply('dh_generate', generationReply, Promise.resolve({ video_path: { p: 1 } }))).rejects.toThrow(
      '解析响应失败（dh_generate）: video_path: expected text',
    );
    await expect(commandReply('dh_generate', generationReply, Promise.reject('数字人引擎服务未运行'))).rejects.toBe('数字人引擎服务未运行');
  });

  it.each([
    [0, 0],
    [0.456, 46],
    [1, 100],
    [1.5, 100],
    [-0.2, 0],
  ])('fraction %s is %i percent', (fraction, percent) => {
    expect(fractionToPercent(fraction)).toBe(percent);
  });

  it('takes installed state only for listed cards', () => {
    const cards = [
      { id: 'musetalk', installed: false },
      { id: 'hallo2', installed: true },
    ];
    expect(withInstalled(cards, [{ id: 'musetalk', installed: true }, { id: 'other', installed: true }])).toEqual([
      { id: 'musetalk', installed: true },
      { id: 'hallo2', installed: true },
    ]);
  });
});
