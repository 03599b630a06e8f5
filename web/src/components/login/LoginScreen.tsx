// Sign-in and registration against the web service, or a demo entry without any server.
import { useState, type FormEvent } from 'react';
import { PelkinLogo } from '../icons/Icons';
import { authenticate, demoSignIn, type AuthMode } from './auth';
import { storeSignIn } from './session';
import type { UserInfo } from '../../lib/user-info';

export interface LoginScreenProps {
  // Resolves with a failure text when the caller could not take the user in.
  onLogin: (user: UserInfo, token: string) => Promise<string | undefined>;
}

const TABS: { mode: AuthMode; label: string }[] = [
  { mode: 'login', label: '登录' },
  { mode: 'register', label: '注册' },
];

export function LoginScreen({ onLogin }: LoginScreenProps) {
  const [mode, setMode] = useState<AuthMode>('login');
  const [username, setUsername] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const registering = mode === 'register';

  const switchMode = (next: AuthMode) => {
    setMode(next);
    setError('');
  };

  // Busy stays on once signed in: the caller replaces this screen, unless it reports a failure.
  const signIn = async (user: UserInfo, storedToken: string, token: string) => {
    storeSignIn(storedToken, user);
    const failure = await onLogin(user, token);
    if (failure) {
      setError(failure);
      setBusy(false);
    }
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    setError('');
    setBusy(true);
    const outcome = await authenticate(mode, { username, email, password });
    if (!outcome.ok) {
      setError(outcome.error);
      setBusy(false);
      return;
    }
    await signIn(outcome.user, outcome.token, outcome.token);
  };

  const enterDemo = () => {
    const demo = demoSignIn(Date.now());
    setError('');
    void signIn(demo.user, demo.storedToken, demo.token);
  };

  return (
    <div className="login-screen">
      <div className="login-bg" aria-hidden="true">
        <div className="login-bg__orb login-bg__orb--1" />
        <div className="login-bg__orb login-bg__orb--2" />
        <div className="login-bg__orb login-bg__orb--3" />
      </div>
      <div className="login-card">
        <PelkinLogo size={56} className="login-card__logo" />
        <h1 className="login-card__title">Pelkin</h1>
        <p className="login-card__subtitle">珀岚智能 · 触手可及</p>
        <div className="login-tabs" role="tablist">
          {TABS.map((tab) => (
            <button
              key={tab.mode}
              type="button"
              role="tab"
              aria-selected={mode === tab.mode}
              className={`login-tab${mode === tab.mode ? ' login-tab--active' : ''}`}
              onClick={() => switchMode(tab.mode)}
            >
              {tab.label}
            </button>
          ))}
        </div>
        <form className="login-form" onSubmit={submit}>
          {registering && (
            <label className="login-field">
              <span className="login-field__label">用户名</span>
              <input
                className="login-field__input"
                type="text"
                name="username"
                autoComplete="name"
                placeholder="输入你的用户名"
                value={username}
                onChange={(e) => setUsername(e.target.value)}
              />
            </label>
          )}
          <label className="login-field">
            <span className="login-field__label">邮箱</span>
            <input
              className="login-field__input"
              type="email"
              name="email"
              autoComplete="email"
              required
              placeholder="you@example.com"
              value={email}
              onChange={(e) => setEmail(e.target.value)}
            />
          </label>
          <label className="login-field">
            <span className="login-field__label">密码</span>
            <input
              className="login-field__input"
              type="password"
              name="password"
              autoComplete={registering ? 'new-password' : 'current-password'}
              required
              placeholder={registering ? '至少 8 位' : '输入密码'}
              value={password}
              onChange={(e) => setPassword(e.target.value)}
            />
          </label>
          {error && <div className="login-error">{error}</div>}
          <button type="submit" className="login-submit" disabled={busy}>
            {busy ? '请稍候...' : registering ? '注 册' : '登 录'}
          </button>
        </form>
        <button type="button" className="login-quick" onClick={enterDemo}>
          免登录直接体验 →
        </button>
        <p className="login-hint">点击上方按钮可跳过登录，直接进入主界面预览</p>
      </div>
    </div>
  );
}
