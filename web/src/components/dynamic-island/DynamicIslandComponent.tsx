// The status island: a pill at the top centre that expands to show the current island update.
import { useEffect, useRef, useState } from 'react';
import { PelkinLogo } from '../icons/Icons';
import { DynamicIsland, type IslandData } from '../../lib/island';

// Time for the closing animation before the island leaves the page.
export const ISLAND_CLOSE_MS = 400;

function Lines({ title, body }: { title: string | undefined; body: string | undefined }) {
  return (
    <div className="dynamic-island__text">
      {title && <div className="dynamic-island__title">{title}</div>}
      {body && <div className="dynamic-island__body">{body}</div>}
    </div>
  );
}

function ExpandedContent({ data }: { data: IslandData }) {
  switch (data.type) {
    case 'thinking':
      return (
        <>
          <div className="dynamic-island__thinking">
            <span className="dynamic-island__dot" />
            <span className="dynamic-island__dot" />
            <span className="dynamic-island__dot" />
          </div>
          <Lines title={data.title || 'AI 思考中'} body={data.body} />
        </>
      );
    case 'progress': {
      const percent = Math.round((data.progress ?? 0) * 100);
      return (
        <>
          <Lines title={data.title || '处理中'} body={undefined} />
          <div className="dynamic-island__progress">
            <div className="dynamic-island__progress-fill" style={{ width: `${percent}%` }} />
          </div>
          <span className="dynamic-island__percent">{percent}%</span>
        </>
      );
    }
    case 'notification':
      return (
        <>
          {data.icon && <span className="dynamic-island__icon">{data.icon}</span>}
          <Lines title={data.title} body={data.body} />
        </>
      );
    case 'expanded':
      return <Lines title={data.title || 'Pelkin'} body={data.body} />;
    case 'idle':
      return null;
  }
}

export function DynamicIslandComponent() {
  const [data, setData] = useState<IslandData | null>(null);
  const [visible, setVisible] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  useEffect(() => {
    const cancelClose = () => {
      if (closeTimer.current !== null) clearTimeout(closeTimer.current);
      closeTimer.current = null;
    };
    const unsubscribe = DynamicIsland.subscribe((next) => {
      cancelClose();
      if (next) {
        setData(next);
        setVisible(true);
        if (next.type !== 'idle') setExpanded(true);
        return;
      }
      setExpanded(false);
      closeTimer.current = setTimeout(() => {
        closeTimer.current = null;
        setVisible(false);
      }, ISLAND_CLOSE_MS);
    });
    return () => {
      unsubscribe();
      cancelClose();
    };
  }, []);

  const toggle = () => {
    if (data && data.type !== 'idle') setExpanded((e) => !e);
  };

  const open = expanded && data !== null;
  const classes = ['dynamic-island', visible && 'dynamic-island--visible', open && 'dynamic-island--expanded'];
  return (
    <div className={classes.filter(Boolean).join(' ')} aria-live="polite">
      <div className="dynamic-island__inner" onClick={toggle}>
        {open ? (
          <div className="dynamic-island__content" key={data.type}>
            <ExpandedContent data={data} />
          </div>
        ) : (
          <div className="dynamic-island__pill">
            <PelkinLogo size={16} />
            {data?.title && <span className="dynamic-island__pill-text">{data.title}</span>}
          </div>
        )}
      </div>
    </div>
  );
}
