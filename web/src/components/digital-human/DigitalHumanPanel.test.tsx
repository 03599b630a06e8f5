import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { DigitalHumanPanel } from './DigitalHumanPanel';
import { deferred, installFakeShell } from '../../lib/shell/fake-shell.test-support';

const ENGINE = {
  dh_health_check: () => true,
  dh_system_info: () => ({
    gpu_available: true,
    gpu_name: 'RTX 4090',
    vram_total: '24GB',
    vram_free: '20GB',
    cuda_version: '12.4',
    ffmpeg_available: true,
    python_version: '3.11.2',
  }),
  dh_list_models: () => [{ id: 'musetalk', name: 'MuseTalk', installed: false, size: '2GB', description: '' }],
  dh_list_cloud_providers: () => [],
  dh_list_script_styles: () => [],
};

// Bounded, with room for a slow machine.
const until = (check: () => void) => waitFor(check, { timeout: 5000 });

afterEach(async () => {
  cleanup();
  // Let replies still on their way settle while the shell is there.
  await new Promise((resolve) => setTimeout(resolve, 20));
  delete window.__PELKIN_SHELL__;
});

const museTalkButton = () => document.querySelector('[data-model="musetalk"] button');
const downloadButton = () => museTalkButton() as HTMLButtonElement;

describe('studio view in the desktop', () => {
  it('a download running when the view is left is shown again, not started twice, and ends when its command resolves', async () => {
    const download = deferred<null>();
    const shell = installFakeShell({ ...ENGINE, dh_download_model: () => download.promise });
    const first = render(<DigitalHumanPanel />);
    fireEvent.click(screen.getByText('本地推理'));
    await until(() => expect(screen.getByText('RTX 4090')).toBeTruthy());
    fireEvent.click(downloadButton());
    await until(() => expect(shell.calls.some(([c, a]) => c === 'plugin:event|listen' && a.event === 'dh-download-progress')).toBe(true));
    act(() => shell.emit('dh-download-progress', { model_type: 'musetalk', progress: 0.42, message: '下载权重', status: 'downloading' }));
    expect(downloadButton().textContent).toContain('下载中 42%');
    // A full progress report alone does not finish the download.
    act(() => shell.emit('dh-download-progress', { model_type: 'musetalk', progress: 1, message: '校验中', status: 'verifying' }));
    expect(downloadButton().textContent).toContain('下载中 100%');
    first.unmount();

    render(<DigitalHumanPanel />);
    fireEvent.click(screen.getByText('本地推理'));
    await until(() => expect(screen.getByText('RTX 4090')).toBeTruthy());
    expect(downloadButton().textContent).toContain('下载中 100%');
    expect(downloadButton().disabled).toBe(true);
    fireEvent.click(downloadButton());
    expect(shell.count('dh_download_model')).toBe(1);

    shell.answers.dh_list_models = () => [{ id: 'musetalk', name: 'MuseTalk', installed: true, size: '2GB', description: '' }];
    await act(async () => download.resolve(null));
    await until(() => expect(screen.getByText(/✓ 模型下载完成: musetalk/)).toBeTruthy());
    await until(() => expect(museTalkButton()).toBeNull());
    expect(document.querySelector('[data-model="musetalk"]')?.textContent).toContain('已安装');
  });

  it('a check that fails again shows its text while the status stays as it was', async () => {
    installFakeShell(ENGINE);
    render(<DigitalHumanPanel />);
    fireEvent.click(screen.getByText('启动云端管线'));
    expect(screen.getByRole('alert').textContent).toBe('请先选择一个数字人形象');
    fireEvent.click(screen.getByText('Pelkin Assistant'));
    fireEvent.click(screen.getByText('启动云端管线'));
    expect(screen.getByRole('alert').textContent).toBe('请输入文字内容');
    expect(screen.queryByText('重试')).toBeNull();
  });

  const AUDIO_PROMPT = '点击选择音频文件 (WAV/MP3, <60s)';
  it.each([
    {
      name: 'an avatar',
      open: () => fireEvent.click(screen.getByText('添加')),
      nothingChosen: () => expect(document.querySelectorAll('.dh-avatar')).toHaveLength(3),
    },
    {
      name: 'an audio file',
      open: () => {
        fireEvent.click(screen.getByText('上传音频文件'));
        fireEvent.click(screen.getByText(AUDIO_PROMPT));
      },
      nothingChosen: () => expect(document.querySelector('.dh-upload')?.textContent).toBe(AUDIO_PROMPT),
    },
  ])('a file dialog that fails for $name shows its failure and chooses nothing', async ({ open, nothingChosen }) => {
    installFakeShell({ ...ENGINE, 'plugin:dialog|open': () => Promise.reject('对话框不可用') });
    render(<DigitalHumanPanel />);
    open();
    await until(() => expect(screen.getByRole('alert').textContent).toBe('选择文件失败: 对话框不可用'));
    nothingChosen();
  });

  it('shows providers, models and styles whose fields have the wrong type, and no estimate without its figure', async () => {
    const shell = installFakeShell({
      ...ENGINE,
      dh_list_cloud_providers: () => ({
        providers: [
          { id: 'aliyun_wan', name: { zh: '通义万相' }, requires_api_key: true, configured: 'yes', models: [{ id: 'emo', name: ['EMO'], price_per_second: '0.5' }] },
          { name: '无编号' },
        ],
      }),
      dh_list_script_styles: () => [{ id: 'natural', name: { text: '自然' } }],
      dh_estimate_cost: () => ({ cost: { value: 1 }, currency: 'CNY', detail: '5 秒' }),
    });
    render(<DigitalHumanPanel />);
    fireEvent.change(screen.getByPlaceholderText('输入要让数字人说的文字...'), { target: { value: '你好' } });
    await until(() => expect(screen.getByLabelText('模型').textContent).toBe('emo (0元/秒) '));
    expect([...screen.getByLabelText('云端提供商').querySelectorAll('option')].map((o) => o.textContent)).toEqual(['aliyun_wan']);
    expect(screen.getByLabelText('优化风格').textContent).toBe('natural');
    expect(screen.getByText('配置状态').nextElementSibling?.textContent).toBe('未配置');
    await until(() => expect(shell.count('dh_estimate_cost')).toBe(1));
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.queryByText(/预估费用/)).toBeNull();
  });

  it('asks the estimate once the text settles and shows only the newest reply', async () => {
    const replies = [deferred(), deferred()];
    let asked = 0;
    const shell = installFakeShell({
      ...ENGINE,
      dh_list_cloud_providers: () => [
        { id: 'aliyun_wan', name: '通义万相', requires_api_key: true, china_available: true, docs_url: '', configured: true, models: [] },
      ],
      dh_estimate_cost: () => replies[asked++].promise,
    });
    render(<DigitalHumanPanel />);
    const box = screen.getByPlaceholderText('输入要让数字人说的文字...');
    fireEvent.change(box, { target: { value: '一' } });
    fireEvent.change(box, { target: { value: '一二' } });
    await until(() => expect(asked).toBe(1));
    fireEvent.change(box, { target: { value: '字'.repeat(101) } });
    await until(() => expect(asked).toBe(2));
    const asks = shell.calls.filter(([c]) => c === 'dh_estimate_cost').map(([, a]) => a.durationSeconds);
    expect(asks).toEqual([5, 31]);
    await act(async () => replies[1].resolve({ cost: 3.1, currency: 'CNY', detail: '31 秒' }));
    await act(async () => replies[0].resolve({ cost: 0.5, currency: 'CNY', detail: '5 秒' }));
    expect(screen.getByText(/预估费用/).textContent).toContain('3.1 CNY');
  });
});
