import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { UserInfo } from '../../../lib/user-info';
import type { Conversation } from './conversation';
import { ConversationSidebar, type ConversationSidebarProps } from './ConversationSidebar';

const conv = (id: string, title: string): Conversation => ({ id, title, lastMessage: '', updatedAt: Date.now(), messageCount: 2 });
const user = (name: string, plan = 'free'): UserInfo => ({ id: 'u', email: '', name, avatar: null, role: 'user', plan });

function setup(overrides: Partial<ConversationSidebarProps> = {}) {
  const props: ConversationSidebarProps = {
    conversations: [conv('c1', '第一'), conv('c2', '第二')],
    activeId: 'c1',
    collapsed: false,
    user: user('ann', 'pro'),
    onSelect: vi.fn(),
    onNew: vi.fn(),
    onDelete: vi.fn(),
    onRename: vi.fn(),
    onToggle: vi.fn(),
    onLogout: vi.fn(),
    ...overrides,
  };
  const view = render(<ConversationSidebar {...props} />);
  return { props, view };
}

function startRename(title: string) {
  const item = screen.getByText(title).closest('.conv-item')!;
  fireEvent.click(item.querySelector('[title="重命名"]')!);
  return item.querySelector('input')!;
}

describe('renaming', () => {
  it.each([
    { name: 'Enter confirms the trimmed text', typed: '  新名字 ', finish: 'enter', renamed: ['c2', '新名字'] },
    { name: 'leaving the box confirms', typed: '离开', finish: 'blur', renamed: ['c2', '离开'] },
    { name: 'Escape keeps the old title', typed: '不要', finish: 'escape', renamed: null },
    { name: 'blanks keep the old title', typed: '   ', finish: 'enter', renamed: null },
  ])('$name', ({ typed, finish, renamed }) => {
    const { props } = setup();
    const box = startRename('第二');
    expect(box.value).toBe('第二');
    expect(document.activeElement).toBe(box);
    fireEvent.change(box, { target: { value: typed } });
    if (finish === 'enter') fireEvent.keyDown(box, { key: 'Enter' });
    if (finish === 'escape') fireEvent.keyDown(box, { key: 'Escape' });
    if (finish === 'blur') fireEvent.blur(box);
    // The box going away after Enter or Escape must not count as a second end.
    fireEvent.blur(box);
    expect(props.onRename).toHaveBeenCalledTimes(renamed ? 1 : 0);
    if (renamed) expect(props.onRename).toHaveBeenCalledWith(...renamed);
    expect(document.querySelector('.conv-item__edit-input')).toBeNull();
  });

  it('clicks inside the box or on an edited item do not open it; action buttons never do', () => {
    const { props } = setup();
    const box = startRename('第二');
    fireEvent.click(box);
    fireEvent.click(box.closest('.conv-item')!);
    expect(props.onSelect).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('第一').closest('.conv-item')!.querySelector('[title="删除"]')!);
    expect(props.onDelete).toHaveBeenCalledWith('c1');
    expect(props.onSelect).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('第一'));
    expect(props.onSelect).toHaveBeenCalledWith('c1');
  });

  it('the box and its text survive collapsing and expanding', () => {
    const { props, view } = setup();
    fireEvent.change(startRename('第二'), { target: { value: '半途' } });
    view.rerender(<ConversationSidebar {...props} collapsed />);
    expect(view.container.querySelector('.conv-sidebar--collapsed')).not.toBeNull();
    view.rerender(<ConversationSidebar {...props} collapsed={false} />);
    expect((view.container.querySelector('.conv-item__edit-input') as HTMLInputElement).value).toBe('半途');
  });
});

describe('search and empty list', () => {
  it.each([
    { name: 'no conversations', conversations: [], search: '', text: '暂无对话，点击上方新建' },
    { name: 'blanks with no conversations', conversations: [], search: '  ', text: '未找到匹配的对话' },
    { name: 'no match', conversations: [conv('c1', 'a')], search: 'zz', text: '未找到匹配的对话' },
  ])('$name', ({ conversations, search, text }) => {
    setup({ conversations });
    fireEvent.change(screen.getByPlaceholderText('搜索对话...'), { target: { value: search } });
    expect(document.querySelector('.conv-sidebar__empty')?.textContent).toBe(text);
  });

  it('the clear button empties the search', () => {
    setup();
    const field = screen.getByPlaceholderText('搜索对话...') as HTMLInputElement;
    fireEvent.change(field, { target: { value: '第一' } });
    expect(document.querySelectorAll('.conv-item')).toHaveLength(1);
    fireEvent.click(document.querySelector('.conv-sidebar__search-clear')!);
    expect(field.value).toBe('');
    expect(document.querySelectorAll('.conv-item')).toHaveLength(2);
  });
});

describe('user card', () => {
  it.each([
    { name: 'no user', user: null, avatar: 'U', shown: '未登录', plan: '免费版' },
    { name: 'empty name', user: user(''), avatar: 'U', shown: '未登录', plan: '免费版' },
    { name: 'lower-case name', user: user('zoe', 'pro'), avatar: 'Z', shown: 'zoe', plan: 'Pro 会员' },
  ])('$name', ({ user: u, avatar, shown, plan }) => {
    setup({ user: u });
    expect(document.querySelector('.conv-sidebar__user-avatar')?.textContent).toBe(avatar);
    expect(document.querySelector('.conv-sidebar__user-name')?.textContent).toBe(shown);
    expect(document.querySelector('.conv-sidebar__user-plan')?.textContent).toBe(plan);
  });
});
