// Records the native commands answer with, shared by the browser tests' fake shells.

export const SSH_HOST = {
  id: 'ssh-1',
  name: 'web',
  host: '10.0.0.5',
  port: 22,
  username: 'root',
  auth_type: 'password',
  password: 'pw',
  private_key_path: null,
  group: null,
  color: '#30d158',
};

// A host's metrics: four cores, a quarter of the memory and 40 % of the disk in use.
export const SYSTEM_INFO = {
  hostname: 'box',
  os: 'Debian GNU/Linux 12 (bookworm)',
  kernel: '6.1.0-18-amd64',
  uptime: '3 days',
  cpu_model: 'Xeon',
  cpu_cores: 4,
  cpu_usage: 12.34,
  mem_total: 8 * 1024 ** 3,
  mem_used: 2 * 1024 ** 3,
  mem_usage: 25,
  disk_total: 100 * 1024 ** 3,
  disk_used: 40 * 1024 ** 3,
  disk_usage: 40,
  swap_total: 0,
  swap_used: 0,
  load_avg: [0.52, 0.58, 0.59],
  network_rx: 1_000_000,
  network_tx: 500_000,
  processes: 123,
  ip_address: '10.0.0.5',
  arch: 'x86_64',
};

export const ENGINE_SYSTEM = {
  gpu_available: true,
  gpu_name: 'RTX 4090',
  vram_total: '24GB',
  vram_free: '20GB',
  cuda_version: '12.4',
  ffmpeg_available: true,
  python_version: '3.11.2',
};

export const CLOUD_PROVIDER = {
  id: 'aliyun_wan',
  name: '通义万相',
  requires_api_key: true,
  china_available: true,
  docs_url: '',
  configured: true,
  models: [{ id: 'emo', name: 'EMO', description: '', max_resolution: '1080p', price_per_second: 0.5, features: [] }],
};
