// The update banner's states and how checks, installs and the user move between them.
import type { UpdateInfo } from '../../lib/shell-records';

export type UpdatePhase = 'idle' | 'checking' | 'available' | 'downloading' | 'error';

export interface UpdateState {
  phase: UpdatePhase;
  info: UpdateInfo | null;
  dismissed: boolean;
}

export type UpdateEvent =
  | { kind: 'check-requested' }
  | { kind: 'check-started' }
  | { kind: 'check-finished'; info: UpdateInfo | null }
  | { kind: 'install-started' }
  // `replied`: install_update answered, which it does only when there was nothing to install;
  // a real installation restarts the program and never answers.
  | { kind: 'install-finished'; replied: boolean }
  | { kind: 'dismissed' };

export const INITIAL_UPDATE_STATE: UpdateState = { phase: 'idle', info: null, dismissed: false };

export function updateReducer(state: UpdateState, event: UpdateEvent): UpdateState {
  // A download runs until the install answers; checks meanwhile leave it alone.
  const downloading = state.phase === 'downloading';
  switch (event.kind) {
    case 'check-requested':
      return { ...state, dismissed: false };
    case 'check-started':
      return downloading ? state : { ...state, phase: 'checking' };
    case 'check-finished':
      if (downloading) return state;
      return event.info?.available === true
        ? { ...state, phase: 'available', info: event.info }
        : { ...state, phase: 'idle' };
    case 'install-started':
      return { ...state, phase: 'downloading' };
    case 'install-finished':
      return event.replied ? { ...state, phase: 'idle', info: null } : { ...state, phase: 'error' };
    case 'dismissed':
      return { ...state, dismissed: true };
  }
}
