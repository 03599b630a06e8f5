// A studio run, local or cloud: its state, the engine's run events, and starting, following and
// cancelling a run. The log and the error text live here; the engine and the cloud set-up write
// to them through the run's report.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { invoke, onDesktopEvent } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import { simulatedSteps } from './catalogue';
import { cloudRunProblem, localRunProblem } from './checks';
import { fractionToPercent, fromGenerationReply, pipelineErrorText, pipelineOutcome } from './replies';
import { buildLocalRequest, buildPipelineRequest } from './requests';
import { IDLE_RUN, runStep, type RunAction } from './run-state';
import { PipelineTaskFilter, type TaskEvent } from './task-events';
import type { StudioRun } from './studio-ports';
import type {
  GenerateProgressEvent,
  PipelineDoneEvent,
  PipelineErrorEvent,
  PipelineProgressEvent,
} from './types';

// Built when the event is applied, which for an early event is once its run's reply has come.
interface PendingEvent extends TaskEvent {
  action: () => RunAction;
}

const asText = (value: unknown): string => (typeof value === 'string' ? value : '');
const timeOfDay = () => new Date().toLocaleTimeString();

export function useStudioRun(desktop: boolean): StudioRun {
  const [state, dispatch] = useReducer(runStep, IDLE_RUN);
  const runResolution = useRef('480p');
  const pipelineFilter = useRef(new PipelineTaskFilter<PendingEvent>());
  // `dh-progress` carries no task id: it counts only while this view's local run awaits its reply.
  const localRunning = useRef(false);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const alive = useRef(true);

  const log = useCallback((message: string) => dispatch({ type: 'log', at: timeOfDay(), message }), []);
  const notice = useCallback((error: string) => dispatch({ type: 'notice', error }), []);
  const fail = (error: string, message: string) => dispatch({ type: 'fail', at: timeOfDay(), error, message });

  // Applies a pipeline event now when it is the followed task's, keeps it while the run's id is unknown.
  const routePipelineEvent = useCallback((taskIdOfEvent: unknown, action: () => RunAction) => {
    const event: PendingEvent = { task_id: taskIdOfEvent, action };
    if (pipelineFilter.current.accept(event)) dispatch(action());
  }, []);

  useEffect(() => {
    alive.current = true;
    const pending = timers.current;
    const stops = desktop
      ? [
          onDesktopEvent<GenerateProgressEvent>('dh-progress', (event) => {
            if (!localRunning.current || !event) return;
            const percent = event.progress !== undefined && event.progress !== null ? fractionToPercent(event.progress) : null;
            dispatch({ type: 'progress', percent, message: asText(event.message) });
          }),
          onDesktopEvent<PipelineProgressEvent>('dh-pipeline-progress', (event) =>
            routePipelineEvent(event?.task_id, () => ({
              type: 'stage',
              at: timeOfDay(),
              stage: asText(event.stage),
              percent: typeof event.progress === 'number' ? event.progress : 0,
              message: asText(event.message),
            })),
          ),
          onDesktopEvent<PipelineDoneEvent>('dh-pipeline-done', (event) =>
            routePipelineEvent(event?.task_id, () => ({
              type: 'pipeline-done',
              at: timeOfDay(),
              outcome: pipelineOutcome(event.status, event.result, event.error, runResolution.current),
            })),
          ),
          onDesktopEvent<PipelineErrorEvent>('dh-pipeline-error', (event) =>
            routePipelineEvent(event?.task_id, () => ({
              type: 'pipeline-done',
              at: timeOfDay(),
              outcome: { ok: false, error: pipelineErrorText(event.error) },
            })),
          ),
        ]
      : [];
    return () => {
      alive.current = false;
      stops.forEach((stop) => stop());
      pending.forEach(clearTimeout);
    };
  }, [desktop, routePipelineEvent]);

  const sleep = (ms: number) =>
    new Promise<void>((resolve) => {
      const timer = setTimeout(() => {
        timers.current.delete(timer);
        resolve();
      }, ms);
      timers.current.add(timer);
    });

  const generateLocal: StudioRun['generateLocal'] = async (avatar, card, speech, engine) => {
    const { audioSource, text, audioPath } = speech;
    const problem = localRunProblem({ avatar, audioSource, text, audioPath, card, desktop });
    if (problem || !avatar) {
      notice(problem ?? '');
      return;
    }
    dispatch({ type: 'begin', cloud: false });
    log('初始化数字人引擎...');
    log(`模型: ${card.name}`);
    log(`形象: ${avatar.name}`);
    log(`音频源: ${audioSource === 'tts' ? 'TTS 语音合成' : '上传音频'}`);
    if (desktop && !engine.running) {
      fail('推理引擎未启动，请先启动引擎', '✗ 推理引擎未启动');
      return;
    }
    dispatch({ type: 'generating' });
    if (!desktop) {
      for (const [percent, message] of simulatedSteps(audioSource)) {
        dispatch({ type: 'progress', percent, message });
        log(message);
        await sleep(400 + Math.random() * 300);
        if (!alive.current) return;
      }
      const result = {
        videoPath: `/tmp/pelkin_digital_human_${Date.now()}.mp4`,
        duration: 15,
        resolution: '1080p',
        modelUsed: card.name,
        processingTime: 8.5,
      };
      dispatch({ type: 'generated', at: timeOfDay(), result });
      return;
    }
    log('正在发送生成请求...');
    localRunning.current = true;
    try {
      const reply = await invoke('dh_generate', { request: buildLocalRequest(speech, card.id) });
      dispatch({ type: 'generated', at: timeOfDay(), result: fromGenerationReply(reply) });
    } catch (err) {
      const reason = textOf(err);
      fail(reason, `✗ 错误: ${reason}`);
    } finally {
      localRunning.current = false;
    }
  };

  const runPipeline: StudioRun['runPipeline'] = async (avatar, speech, engine, cloud) => {
    const { provider, providerId, providerKey, choice } = cloud;
    const problem = cloudRunProblem({ avatar, text: speech.text, provider, providerKey });
    if (problem) {
      notice(problem);
      return;
    }
    const filter = pipelineFilter.current;
    const run = filter.begin();
    dispatch({ type: 'begin', cloud: true });
    log('启动自研编排管线...');
    log(`提供商: ${provider?.name ?? providerId}`);
    log(`模型: ${choice.modelName}`);
    // The engine keeps the provider settings, so it has to run before the typed key can reach it;
    // a freshly started engine also lists the providers anew.
    let listed = provider;
    if (desktop && !engine.running) {
      log('正在启动编排服务（云端模式，无需 GPU）...');
      try {
        await engine.launch();
        log('✓ 编排服务已启动');
        listed = (await cloud.loadProviders())?.find((p) => p.id === providerId);
      } catch (err) {
        if (!filter.isCurrent(run)) return;
        filter.abandon();
        const reason = textOf(err);
        fail(`编排服务启动失败: ${reason}`, `✗ 编排服务启动失败: ${reason}`);
        return;
      }
    }
    if (!filter.isCurrent(run)) return;
    if (providerKey !== '' && listed && !listed.configured) await cloud.configure();
    if (!filter.isCurrent(run)) return;
    dispatch({ type: 'generating' });
    log('正在提交管线任务...');
    runResolution.current = choice.resolution;
    try {
      const reply = await invoke('dh_pipeline_run', { request: buildPipelineRequest(speech, choice) });
      const id = asText(reply?.task_id);
      const early = filter.resolve(run, id);
      if (!early) return;
      dispatch({ type: 'submitted', at: timeOfDay(), taskId: id });
      early.forEach((event) => dispatch(event.action()));
    } catch (err) {
      if (!filter.isCurrent(run)) return;
      filter.abandon();
      const reason = textOf(err);
      fail(reason, `✗ 管线启动失败: ${reason}`);
    }
  };

  const cancel = async () => {
    try {
      // The native poller goes on: the task's later events, its end among them, still reach the view.
      await invoke('dh_pipeline_cancel', { taskId: state.taskId });
      dispatch({ type: 'cancelled', at: timeOfDay() });
    } catch (err) {
      notice(`取消失败: ${textOf(err)}`);
    }
  };

  const reset = () => {
    pipelineFilter.current.abandon();
    dispatch({ type: 'reset' });
  };

  return {
    state,
    log,
    notice,
    clearLog: () => dispatch({ type: 'clear-log' }),
    reset,
    generateLocal,
    runPipeline,
    cancel,
  };
}
