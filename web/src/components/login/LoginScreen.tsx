// The sign-in slot.
import type { UserInfo } from './user';

export interface LoginScreenProps {
  onLogin: (user: UserInfo, token: string) => void;
}

export function LoginScreen(_props: LoginScreenProps) {
  return <div className="login-screen" />;
}
