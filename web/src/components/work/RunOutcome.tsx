// How a run ended: the failure banner, or the result rendered from Markdown.
import { useMemo } from 'react';
import { CheckIcon } from '../icons/Icons';
import { ErrorBanner } from '../ui/ErrorBanner';
import { renderMarkdown } from './markdown';
import type { WorkTaskState } from './types';
import './run-outcome.css';

export function RunOutcome({ state }: { state: WorkTaskState }) {
  // Rendered once per result, not on every frame or keystroke that re-renders the view.
  const resultText = state.result;
  const renderedResult = useMemo(() => (resultText ? renderMarkdown(resultText) : null), [resultText]);
  if (state.status === 'failed') return <ErrorBanner name="work-error" title="任务执行失败" text={state.error || '未知错误'} />;
  if (state.status !== 'done') return null;
  return (
    <section className="work-result">
      <h3 className="work-result__head">
        <span className="work-result__check">
          <CheckIcon size={14} />
        </span>
        任务完成
      </h3>
      <div className="work-result__body work-md">{renderedResult ?? <p>任务已完成，但没有返回结果内容。</p>}</div>
    </section>
  );
}
