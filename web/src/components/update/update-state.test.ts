import { describe, expect, it } from 'vitest';
import { INITIAL_UPDATE_STATE, updateReducer, type UpdateEvent, type UpdateState } from './update-state';

const NEW = { available: true, version: '1.2.0', body: 'notes' };
const state = (over: Partial<UpdateState>): UpdateState => ({ ...INITIAL_UPDATE_STATE, ...over });
const run = (from: UpdateState, ...events: UpdateEvent[]) => events.reduce(updateReducer, from);

describe('updateReducer', () => {
  it.each<[string, UpdateState, UpdateEvent[], Partial<UpdateState>]>([
    ['a check that finds a release offers it', state({}), [{ kind: 'check-started' }, { kind: 'check-finished', info: NEW }], { phase: 'available', info: NEW }],
    ['a check without a newer release goes idle', state({}), [{ kind: 'check-started' }, { kind: 'check-finished', info: { available: false } }], { phase: 'idle' }],
    ['a failed check looks like no update', state({ phase: 'error' }), [{ kind: 'check-started' }, { kind: 'check-finished', info: null }], { phase: 'idle' }],
    ['a check while checking shows checking', state({ phase: 'checking' }), [{ kind: 'check-started' }], { phase: 'checking' }],
    ['installing shows the download', state({ phase: 'available', info: NEW }), [{ kind: 'install-started' }], { phase: 'downloading' }],
    ['a refused install shows the error', state({ phase: 'downloading', info: NEW }), [{ kind: 'install-finished', replied: false }], { phase: 'error' }],
    ['an install that answered installed nothing: no toast, no offer', state({ phase: 'downloading', info: NEW }), [{ kind: 'install-finished', replied: true }], { phase: 'idle', info: null }],
    ['a check started during a download leaves it downloading', state({ phase: 'downloading', info: NEW }), [{ kind: 'check-requested' }, { kind: 'check-started' }, { kind: 'check-finished', info: { available: false } }], { phase: 'downloading', info: NEW }],
    ['the tray clears a dismissal', state({ phase: 'available', info: NEW, dismissed: true }), [{ kind: 'check-requested' }], { dismissed: false }],
    ['"later" dismisses without forgetting the release', state({ phase: 'available', info: NEW }), [{ kind: 'dismissed' }], { phase: 'available', info: NEW, dismissed: true }],
  ])('%s', (_name, from, events, expected) => {
    expect(run(from, ...events)).toMatchObject(expected);
  });
});
