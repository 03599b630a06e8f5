// The sidebar's status block rows for each mode.
import type { EngineSystemInfo } from '../../lib/native-records';
import type { CloudProvider } from '../../lib/native-records';

export interface StatusRow {
  label: string;
  value: string;
  ok: boolean;
}

export function engineRows(info: EngineSystemInfo | null): StatusRow[] {
  const gpu = info?.gpu_available === true;
  return [
    { label: 'GPU', value: !info ? '未检测' : gpu ? info.gpu_name : 'CPU 模式', ok: gpu },
    { label: '显存', value: gpu ? `${info.vram_free} / ${info.vram_total}` : '—', ok: gpu },
    { label: 'CUDA', value: info?.cuda_version || '—', ok: Boolean(info?.cuda_version) },
    { label: 'FFmpeg', value: !info ? '—' : info.ffmpeg_available ? '已安装' : '未安装', ok: info?.ffmpeg_available === true },
    { label: 'Python', value: info?.python_version || '—', ok: Boolean(info?.python_version) },
  ];
}

export function cloudRows(provider: CloudProvider | undefined): StatusRow[] {
  return [
    { label: '管线模式', value: '自研编排', ok: true },
    { label: '提供商', value: provider?.name ?? '未选择', ok: provider !== undefined },
    { label: '国内可用', value: provider?.china_available ? '是' : '否', ok: provider?.china_available === true },
    { label: '配置状态', value: provider?.configured ? '已配置' : '未配置', ok: provider?.configured === true },
  ];
}
