// Who is signed in, in which window: the stored sign-in at start, the hand-over from the login
// window, signing in from the login screen and signing out.
import { useCallback, useEffect, useState } from 'react';
import { getCurrentWindowLabel, isMobile, onLoginSuccess, transitionToMain } from '../../lib/desktop-env';
import { asUserInfo, clearSignIn, readStoredSignIn, storeSignIn } from './session';
import type { UserInfo } from './user';

export interface SignIn {
  // undefined until asked; null outside the shell.
  label: string | null | undefined;
  // The stored sign-in has been looked at.
  checked: boolean;
  user: UserInfo | null;
  onLogin: (user: UserInfo, token: string) => void;
  signOut: () => void;
}

// `onUser` and `onSignOut` must keep their identity: the start-up check runs once per `onUser`.
export function useSignIn(onUser: (user: UserInfo) => void, onSignOut: () => void): SignIn {
  const [label, setLabel] = useState<string | null | undefined>(undefined);
  const [user, setUser] = useState<UserInfo | null>(null);
  const [checked, setChecked] = useState(false);

  const adoptUser = useCallback(
    (next: UserInfo) => {
      setUser(next);
      onUser(next);
    },
    [onUser],
  );

  useEffect(() => {
    let current = true;
    void getCurrentWindowLabel().then((found) => {
      if (!current) return;
      if (found === 'main' || found === null) {
        const stored = readStoredSignIn();
        if (stored) adoptUser(stored);
      }
      setLabel(found);
      setChecked(true);
    });
    return () => {
      current = false;
    };
  }, [adoptUser]);

  useEffect(() => {
    if (label !== 'main' || isMobile()) return undefined;
    return onLoginSuccess(({ token, user: sent }) => {
      const next = asUserInfo(sent);
      if (!next) return;
      storeSignIn(token, next);
      adoptUser(next);
    });
  }, [label, adoptUser]);

  const onLogin = (next: UserInfo, token: string) => {
    if (label === 'login') void transitionToMain({ token, user: next });
    else adoptUser(next);
  };

  const signOut = () => {
    clearSignIn();
    setUser(null);
    onSignOut();
  };

  return { label, checked, user, onLogin, signOut };
}
