// Who is signed in, in which window: the stored sign-in at start, the hand-over from the login
// window, signing in from the login screen and signing out.
import { useCallback, useEffect, useState } from 'react';
import { getCurrentWindowLabel, isMobile, onLoginSuccess, transitionToMain } from '../../lib/desktop-env';
import { useNewestRequest } from '../../lib/newest-request';
import { clearSignIn, readHandOver, readStoredSignIn, storeSignIn } from './session';
import type { UserInfo } from '../../lib/user-info';

export const HAND_OVER_FAILED = '进入主界面失败，请重试';

export interface SignIn {
  // undefined until asked; null outside the shell.
  label: string | null | undefined;
  // The stored sign-in has been looked at.
  checked: boolean;
  user: UserInfo | null;
  // Resolves with a failure text for the login screen to show, or nothing once the user is in.
  onLogin: (user: UserInfo, token: string) => Promise<string | undefined>;
  signOut: () => void;
}

// `onUser` and `onSignOut` must keep their identity: the start-up check runs once per `onUser`.
export function useSignIn(onUser: (user: UserInfo) => void, onSignOut: () => void): SignIn {
  const [label, setLabel] = useState<string | null | undefined>(undefined);
  const [user, setUser] = useState<UserInfo | null>(null);
  const [checked, setChecked] = useState(false);
  const labelRequest = useNewestRequest();

  const adoptUser = useCallback(
    (next: UserInfo) => {
      setUser(next);
      onUser(next);
    },
    [onUser],
  );

  useEffect(() => {
    const signal = labelRequest.next();
    void getCurrentWindowLabel().then((found) => {
      if (signal.aborted) return;
      if (found === 'main' || found === null) {
        const stored = readStoredSignIn();
        if (stored) adoptUser(stored);
      }
      setLabel(found);
      setChecked(true);
    });
  }, [adoptUser, labelRequest]);

  useEffect(() => {
    if (label !== 'main' || isMobile()) return undefined;
    // The payload comes from the other window's page as it was sent: only a token and a user that
    // decode count.
    return onLoginSuccess((payload) => {
      const handOver = readHandOver(payload);
      if (!handOver) return;
      storeSignIn(handOver.token, handOver.user);
      adoptUser(handOver.user);
    });
  }, [label, adoptUser]);

  const onLogin = async (next: UserInfo, token: string) => {
    if (label !== 'login') {
      adoptUser(next);
      return undefined;
    }
    // The login window closes once the hand-over has gone through; until then it shows the form.
    return (await transitionToMain({ token, user: next })) ? undefined : HAND_OVER_FAILED;
  };

  const signOut = () => {
    clearSignIn();
    setUser(null);
    onSignOut();
  };

  return { label, checked, user, onLogin, signOut };
}
