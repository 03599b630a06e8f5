// Carries out a studio run's effects: the engine's commands through the link, the engine's start
// and the cloud set-up's part through the other hooks. Every answer and engine event is decoded
// where it comes in and fed to the run's steps as one event.
import { useCallback, useEffect, useRef, useState } from 'react';
import { commandReply } from '../../lib/command-reply';
import { decode, type Decoder } from '../../lib/decode';
import { textOf } from '../../lib/failure-text';
import {
  generateProgressEvent,
  generationReply,
  pipelineDoneEvent,
  pipelineErrorEvent,
  pipelineProgressEvent,
  pipelineRunReply,
} from '../../lib/native-records';
import { useNewestRequest } from '../../lib/newest-request';
import { useLiveState } from '../../lib/use-live-state';
import type { EngineLink } from './engine-link';
import { fractionToPercent, toGenerationResult } from './replies';
import { IDLE_RUN, runStep, type RunEffect, type RunInput, type RunState } from './run-state';
import type { RunBackends, StudioRun } from './studio-ports';

const timeOfDay = () => new Date().toLocaleTimeString();

export function useStudioRun(link: EngineLink): StudioRun {
  const [state, live, setState] = useLiveState<RunState>(IDLE_RUN);
  // A run's requests follow one another: only the newest one's answer is taken, and a reset or
  // the view's end drops it.
  const request = useNewestRequest();
  // Those of the pipeline run in progress.
  const backends = useRef<RunBackends | null>(null);

  // Made once: it reads the run through `live` and reaches everything else through refs.
  const [send] = useState(() => {
    const send = (input: RunInput) => {
      const { state: next, effects } = runStep(live.current, { ...input, at: timeOfDay() });
      setState(next);
      effects.forEach(carryOut);
    };

    const ask = async <T>(work: () => Promise<T>, answered: (value: T) => RunInput, failed: (error: string) => RunInput) => {
      const signal = request.next();
      try {
        const value = await work();
        if (!signal.aborted) send(answered(value));
      } catch (error) {
        if (!signal.aborted) send(failed(textOf(error)));
      }
    };

    const pipeline = (): RunBackends => {
      if (!backends.current) throw new Error('no pipeline run');
      return backends.current;
    };

    const carryOut = (effect: RunEffect) => {
      switch (effect.type) {
        case 'generate':
          void ask(
            () => commandReply('dh_generate', generationReply, link.invoke('dh_generate', { request: effect.request })),
            (reply) => ({ type: 'generated', result: toGenerationResult(reply) }),
            (error) => ({ type: 'generate-failed', error }),
          );
          return;
        case 'start-engine':
          void ask(
            () => pipeline().launchEngine(),
            () => ({ type: 'engine-started' }),
            (error) => ({ type: 'engine-failed', error }),
          );
          return;
        case 'list-providers':
          void ask(
            () => pipeline().loadProviders(),
            (providers) => ({ type: 'providers-listed', providers }),
            () => ({ type: 'providers-listed', providers: null }),
          );
          return;
        case 'configure':
          void ask(
            () => pipeline().configure(effect.providerId, effect.key),
            () => ({ type: 'configured' }),
            () => ({ type: 'configured' }),
          );
          return;
        case 'submit':
          void ask(
            () => commandReply('dh_pipeline_run', pipelineRunReply, link.invoke('dh_pipeline_run', { request: effect.request })),
            (reply) => ({ type: 'submitted', taskId: reply.task_id }),
            (error) => ({ type: 'submit-failed', error }),
          );
          return;
        case 'cancel':
          void ask(
            () => link.invoke('dh_pipeline_cancel', { taskId: effect.taskId }),
            () => ({ type: 'cancelled', taskId: effect.taskId }),
            (error) => ({ type: 'cancel-failed', error }),
          );
          return;
        case 'abandon':
          request.abort();
          // Its reports name no task: left running, they would move the next run's progress.
          link.stop();
      }
    };
    return send;
  });

  useEffect(() => {
    const on = <T>(event: string, decoder: Decoder<T>, toInput: (payload: T) => RunInput) =>
      link.listen(event, (payload) => {
        const decoded = decode(decoder, payload);
        if (decoded) send(toInput(decoded));
      });
    const stops = [
      on('dh-progress', generateProgressEvent, (e) => ({
        type: 'local-progress',
        percent: e.progress === undefined ? null : fractionToPercent(e.progress),
        message: e.message,
      })),
      on('dh-pipeline-progress', pipelineProgressEvent, (e) => ({
        type: 'pipeline-progress',
        taskId: e.task_id,
        stage: e.stage,
        percent: e.progress,
        message: e.message,
      })),
      on('dh-pipeline-done', pipelineDoneEvent, (e) => ({
        type: 'pipeline-done',
        taskId: e.task_id,
        status: e.status,
        result: e.result,
        error: e.error,
      })),
      on('dh-pipeline-error', pipelineErrorEvent, (e) => ({ type: 'pipeline-error', taskId: e.task_id, error: e.error })),
    ];
    return () => {
      stops.forEach((stop) => stop());
      link.stop();
    };
  }, [link, send]);

  const log = useCallback((message: string) => send({ type: 'log', message }), [send]);
  const notice = useCallback((error: string) => send({ type: 'notice', error }), [send]);

  return {
    state,
    log,
    notice,
    clearLog: () => send({ type: 'clear-log' }),
    reset: () => send({ type: 'reset' }),
    generateLocal: (run) => send({ type: 'generate-local', run: { ...run, logsProgress: link.logsProgress } }),
    runPipeline: (run, pipelineBackends) => {
      backends.current = pipelineBackends;
      send({ type: 'run-pipeline', run });
    },
    cancel: () => send({ type: 'cancel' }),
  };
}
