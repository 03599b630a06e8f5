import { describe, expect, it } from 'vitest';
import { applyStageProgress, pendingStages, stageLabel, stageMark } from './stages';

describe('stage list', () => {
  it('starts with the five stages pending, in order', () => {
    expect(pendingStages().map((s) => [s.stage, stageLabel(s.stage), s.status, s.progress, s.message])).toEqual([
      ['script_optimization', '文案优化', 'pending', 0, '等待开始'],
      ['tts_synthesis', '语音合成', 'pending', 0, '等待开始'],
      ['avatar_processing', '形象处理', 'pending', 0, '等待开始'],
      ['cloud_synthesis', '云端视频合成', 'pending', 0, '等待开始'],
      ['post_processing', '后处理', 'pending', 0, '等待开始'],
    ]);
  });

  it.each([
    ['a listed stage runs', 'tts_synthesis', 40, 'tts_synthesis', 'running', 5, '40%'],
    ['a listed stage at 100 completes', 'tts_synthesis', 100, 'tts_synthesis', 'completed', 5, '✓'],
    ['an unknown stage is appended running', 'upscale', 100, 'upscale', 'running', 6, '100%'],
    ['an empty stage name is appended unlabelled', '', 10, '', 'running', 6, '10%'],
  ])('%s', (_name, stage, progress, entryStage, status, length, mark) => {
    const list = applyStageProgress(pendingStages(), stage, progress, '进行中');
    const entry = list.find((s) => s.stage === entryStage)!;
    expect(list).toHaveLength(length);
    expect(entry).toMatchObject({ progress, message: '进行中', status });
    expect(stageMark(entry)).toBe(mark);
    expect(stageLabel(entryStage)).toBe(entryStage === 'tts_synthesis' ? '语音合成' : '');
  });

  it('an event before the list exists makes an entry of its own', () => {
    expect(applyStageProgress([], 'cloud_synthesis', 20, 'x')).toEqual([{ stage: 'cloud_synthesis', progress: 20, message: 'x', status: 'running' }]);
  });

  it('pending entries read as waiting', () => {
    expect(stageMark(pendingStages()[0])).toBe('等待');
  });
});
