// Looks for a newer release 3 s after start and whenever the tray asks, and offers to install it.
import { useCallback, useEffect, useReducer, useRef } from 'react';
import { checkForUpdates, installUpdate, isDesktop, onDesktopEvent } from '../../lib/desktop-env';
import { Spinner } from '../ui/Spinner';
import { INITIAL_UPDATE_STATE, updateReducer, type UpdateEvent } from './update-state';

export const FIRST_CHECK_DELAY_MS = 3000;
export const CHECK_UPDATE_EVENT = 'check-update';

export function UpdateNotification() {
  const desktop = isDesktop();
  const [state, dispatchNow] = useReducer(updateReducer, INITIAL_UPDATE_STATE);
  // Answers that arrive after the banner went away change nothing.
  const mounted = useRef(false);
  const dispatch = useCallback((event: UpdateEvent) => mounted.current && dispatchNow(event), []);

  const check = useCallback(async () => {
    dispatch({ kind: 'check-started' });
    dispatch({ kind: 'check-finished', info: await checkForUpdates() });
  }, [dispatch]);

  const install = async () => {
    dispatch({ kind: 'install-started' });
    dispatch({ kind: 'install-finished', replied: await installUpdate() });
  };

  useEffect(() => {
    mounted.current = true;
    if (!desktop) return undefined;
    const timer = setTimeout(() => void check(), FIRST_CHECK_DELAY_MS);
    const unlisten = onDesktopEvent(CHECK_UPDATE_EVENT, () => {
      dispatch({ kind: 'check-requested' });
      void check();
    });
    return () => {
      mounted.current = false;
      clearTimeout(timer);
      unlisten();
    };
  }, [desktop, check, dispatch]);

  if (!desktop) return null;

  switch (state.phase) {
    case 'checking':
      return (
        <div className="update-toast update-toast--info" role="status">
          <Spinner className="update-toast__spinner" />
          正在检查更新…
        </div>
      );
    case 'available':
      if (state.dismissed || !state.info) return null;
      return (
        <div className="update-banner" role="dialog" aria-label="发现新版本">
          <span className="update-banner__icon">✦</span>
          <div className="update-banner__text">
            <div className="update-banner__title">发现新版本 v{state.info.version}</div>
            {state.info.body && <div className="update-banner__body">{state.info.body}</div>}
          </div>
          <div className="update-banner__actions">
            <button type="button" className="update-banner__btn update-banner__btn--primary" onClick={() => void install()}>
              立即更新
            </button>
            <button type="button" className="update-banner__btn update-banner__btn--ghost" onClick={() => dispatch({ kind: 'dismissed' })}>
              稍后
            </button>
          </div>
        </div>
      );
    case 'downloading':
      return (
        <div className="update-toast update-toast--downloading" role="status">
          <Spinner className="update-toast__spinner" />
          正在下载并安装更新…
        </div>
      );
    case 'error':
      return (
        <div className="update-toast update-toast--error" role="alert">
          更新失败，请稍后重试
          <button type="button" className="update-toast__retry" onClick={() => void check()}>
            重试
          </button>
        </div>
      );
    case 'idle':
      return null;
  }
}
