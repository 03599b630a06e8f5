// Progress bars: the bar itself, and the run's progress with its message.
const barWidth = (percent: number) => `${Math.min(100, Math.max(0, percent))}%`;

export function ProgressBar({ percent }: { percent: number }) {
  return (
    <div className="dh-bar">
      <div className="dh-bar__fill" style={{ width: barWidth(percent) }} />
    </div>
  );
}

export function RunProgress({ percent, message }: { percent: number; message: string }) {
  return (
    <section className="dh-section dh-progress">
      <ProgressBar percent={percent} />
      <div className="dh-progress__info">
        <span className="dh-progress__message">{message}</span>
        <span className="dh-progress__percent">{`${percent}%`}</span>
      </div>
    </section>
  );
}
