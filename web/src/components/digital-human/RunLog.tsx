// The run's log, kept scrolled to its newest line.
import { useEffect, useRef } from 'react';

export function RunLog({ lines, onClear }: { lines: string[]; onClear: () => void }) {
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const el = box.current;
    el?.scrollTo?.({ top: el.scrollHeight, behavior: 'smooth' });
  }, [lines]);

  if (lines.length === 0) return null;
  return (
    <section className="dh-section dh-log">
      <div className="dh-section__header">
        <h3 className="dh-section__title">推理日志</h3>
        <button type="button" className="dh-btn dh-btn--ghost" onClick={onClear}>
          清除
        </button>
      </div>
      <div className="dh-log__lines" ref={box}>
        {lines.map((line, i) => (
          <div key={i} className="dh-log__line">
            {line}
          </div>
        ))}
      </div>
    </section>
  );
}
