// What the studio's run talks to: the engine's commands and events through the desktop shell or,
// in a plain browser, the stand-in of demo-engine.ts, which answers the same way.
import { invoke, onDesktopEvent, type UnlistenFn } from '../../lib/desktop-env';

export interface EngineLink {
  invoke: typeof invoke;
  listen(event: string, callback: (payload: unknown) => void): UnlistenFn;
  // The stand-in's progress reports are the only account of its run, so they are logged too.
  logsProgress: boolean;
  // Ends the jobs the link runs itself, for a run given up or a view that goes.
  stop(): void;
}

export const DESKTOP_LINK: EngineLink = {
  invoke,
  listen: onDesktopEvent,
  logsProgress: false,
  stop: () => undefined,
};
