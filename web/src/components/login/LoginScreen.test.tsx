import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { LoginScreen } from './LoginScreen';

const USER = { id: 'u1', email: 'a@example.test', name: 'A', avatar: null, role: 'user', plan: 'free' };

// A fetch whose answer the test releases, so the busy state can be seen.
function pendingFetch() {
  let answer: (body: string) => void = () => undefined;
  const fetcher = vi.fn(() => new Promise<Response>((resolve) => (answer = (body) => resolve(new Response(body)))));
  vi.stubGlobal('fetch', fetcher);
  return { fetcher, answer: (body: string) => act(async () => answer(body)) };
}

function fill(email: string, password: string) {
  fireEvent.change(screen.getByPlaceholderText('you@example.com'), { target: { value: email } });
  fireEvent.change(screen.getByLabelText('密码'), { target: { value: password } });
}

const submit = () => screen.getByRole('button', { name: /登 录|注 册|请稍候/ });

beforeEach(() => localStorage.clear());
afterEach(() => vi.unstubAllGlobals());

describe('LoginScreen', () => {
  it('shows the refusal, clears it on a tab switch, and registers with the user name', async () => {
    const { fetcher, answer } = pendingFetch();
    const onLogin = vi.fn(async () => undefined);
    render(<LoginScreen onLogin={onLogin} />);
    expect(screen.queryByText('用户名')).toBeNull();
    fill('a@example.test', 'pw');
    fireEvent.click(submit());
    expect(submit().textContent).toBe('请稍候...');
    expect((submit() as HTMLButtonElement).disabled).toBe(true);
    await answer(JSON.stringify({ success: false }));
    expect(screen.getByText('操作失败').className).toBe('login-error');
    expect(submit().textContent).toBe('登 录');

    fireEvent.click(screen.getByRole('tab', { name: '注册' }));
    expect(document.querySelector('.login-error')).toBeNull();
    expect(screen.getByPlaceholderText('至少 8 位')).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText('输入你的用户名'), { target: { value: 'alice' } });
    fireEvent.click(submit());
    await answer(JSON.stringify({ success: true, data: { accessToken: 'tok', user: USER } }));
    expect(fetcher).toHaveBeenLastCalledWith('/api/auth/register', expect.objectContaining({ method: 'POST' }));
    expect(JSON.parse((fetcher.mock.lastCall as unknown as [string, RequestInit])[1].body as string)).toEqual({
      email: 'a@example.test',
      password: 'pw',
      username: 'alice',
    });
    expect(onLogin).toHaveBeenCalledWith(USER, 'tok');
    expect(localStorage.getItem('pelkin_token')).toBe('tok');
    expect(JSON.parse(localStorage.getItem('pelkin_user')!)).toEqual(USER);
    // The caller replaces the screen; until then it stays busy.
    expect(submit().textContent).toBe('请稍候...');
  });

  it('a hand-over that fails shows its text and ends the busy state', async () => {
    const { answer } = pendingFetch();
    let fail: (text: string) => void = () => undefined;
    const onLogin = vi.fn(() => new Promise<string | undefined>((resolve) => (fail = resolve)));
    render(<LoginScreen onLogin={onLogin} />);
    fill('a@example.test', 'pw');
    fireEvent.click(submit());
    await answer(JSON.stringify({ success: true, data: { accessToken: 'tok', user: USER } }));
    expect(submit().textContent).toBe('请稍候...');
    await act(async () => fail('进入主界面失败，请重试'));
    expect(screen.getByText('进入主界面失败，请重试').className).toBe('login-error');
    expect((submit() as HTMLButtonElement).disabled).toBe(false);
  });

  it('the demo entry signs in without a request', () => {
    const fetcher = vi.fn();
    vi.stubGlobal('fetch', fetcher);
    vi.spyOn(Date, 'now').mockReturnValue(1234);
    const onLogin = vi.fn(async () => undefined);
    render(<LoginScreen onLogin={onLogin} />);
    fireEvent.click(screen.getByText('免登录直接体验 →'));
    expect(fetcher).not.toHaveBeenCalled();
    expect(onLogin).toHaveBeenCalledWith(expect.objectContaining({ id: 'demo-user', createdAt: 1234 }), 'guest-pass');
    expect(localStorage.getItem('pelkin_token')).toBe('guest-pass-1234');
    expect(JSON.parse(localStorage.getItem('pelkin_user')!).id).toBe('demo-user');
    vi.restoreAllMocks();
  });
});
