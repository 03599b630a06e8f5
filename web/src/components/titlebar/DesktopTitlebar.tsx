// The frameless windows' own title bar: drag area, window buttons placed by platform, product name.
import { useEffect, useState } from 'react';
import {
  closeWindow,
  detectPlatform,
  isDesktop,
  isMaximized,
  minimizeWindow,
  onWindowResized,
  toggleMaximize,
} from '../../lib/desktop-env';
import { useNewestRequest } from '../../lib/newest-request';
import type { Platform } from '../../lib/shell-records';
import { PelkinLogo } from '../icons/Icons';

// The native page script drags the window from a press on an element carrying this attribute
// (buttons excepted) and toggles maximise on a double click.
const DRAG = { 'data-pelkin-drag-region': '' };

interface WindowActions {
  maximized: boolean;
  minimize: () => void;
  maximize: () => void;
  close: () => void;
}

const maximizeLabel = (maximized: boolean) => (maximized ? '还原' : '最大化');

function TrafficLights({ maximized, minimize, maximize, close }: WindowActions) {
  return (
    <div className="traffic-lights">
      <button type="button" className="traffic-light traffic-light--close" aria-label="关闭" title="关闭" onClick={close} />
      <button type="button" className="traffic-light traffic-light--minimize" aria-label="最小化" title="最小化" onClick={minimize} />
      <button
        type="button"
        className="traffic-light traffic-light--maximize"
        aria-label={maximizeLabel(maximized)}
        title={maximizeLabel(maximized)}
        onClick={maximize}
      />
    </div>
  );
}

function ControlIcon({ children }: { children: React.ReactNode }) {
  return (
    <svg width="10" height="10" viewBox="0 0 10 10" fill="none" stroke="currentColor" strokeWidth="1" aria-hidden="true">
      {children}
    </svg>
  );
}

function WindowControls({ maximized, minimize, maximize, close }: WindowActions) {
  return (
    <div className="window-controls">
      <button type="button" className="window-control" aria-label="最小化" title="最小化" onClick={minimize}>
        <ControlIcon>
          <rect x="0" y="4.5" width="10" height="1" fill="currentColor" stroke="none" />
        </ControlIcon>
      </button>
      <button type="button" className="window-control" aria-label={maximizeLabel(maximized)} title={maximizeLabel(maximized)} onClick={maximize}>
        <ControlIcon>
          {maximized ? (
            <>
              <rect x="2.5" y="0.5" width="7" height="7" />
              <rect x="0.5" y="2.5" width="7" height="7" fill="var(--bg-base)" />
            </>
          ) : (
            <rect x="0.5" y="0.5" width="9" height="9" />
          )}
        </ControlIcon>
      </button>
      <button type="button" className="window-control window-control--close" aria-label="关闭" title="关闭" onClick={close}>
        <ControlIcon>
          <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />
        </ControlIcon>
      </button>
    </div>
  );
}

export function DesktopTitlebar() {
  const desktop = isDesktop();
  const [platform, setPlatform] = useState<Platform>('unknown');
  const [maximized, setMaximized] = useState(false);
  const query = useNewestRequest();

  useEffect(() => {
    if (!desktop) return undefined;
    setPlatform(detectPlatform());
    const signal = query.next();
    void isMaximized().then((value) => {
      if (!signal.aborted) setMaximized(value);
    });
    return onWindowResized(setMaximized);
  }, [desktop, query]);

  if (!desktop) return null;

  const actions: WindowActions = {
    maximized,
    minimize: () => void minimizeWindow(),
    maximize: () => void toggleMaximize().then(setMaximized),
    close: () => void closeWindow(),
  };
  const mac = platform === 'macos';

  return (
    <div className="desktop-titlebar" {...DRAG}>
      <div className="desktop-titlebar__left" {...DRAG}>
        {mac && <TrafficLights {...actions} />}
        <div className="desktop-titlebar__brand" {...DRAG}>
          <PelkinLogo size={18} />
          <span className="desktop-titlebar__title">Pelkin</span>
        </div>
      </div>
      <div className="desktop-titlebar__center" {...DRAG} />
      {!mac && <WindowControls {...actions} />}
    </div>
  );
}
