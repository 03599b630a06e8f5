// Records exchanged with the native SSH commands, under their snake_case keys.

export type AuthType = 'password' | 'key';

export interface SshHost {
  id: string;
  name: string;
  host: string;
  port: number;
  username: string;
  // "key" selects key-file authentication; anything else is password authentication.
  auth_type: string;
  password?: string | null;
  private_key_path?: string | null;
  group?: string | null;
  color?: string | null;
}

export interface SystemInfo {
  hostname: string;
  os: string;
  kernel: string;
  uptime: string;
  cpu_model: string;
  cpu_cores: number;
  cpu_usage: number;
  mem_total: number;
  mem_used: number;
  mem_usage: number;
  disk_total: number;
  disk_used: number;
  disk_usage: number;
  swap_total: number;
  swap_used: number;
  load_avg: number[];
  // Byte totals since boot, not rates.
  network_rx: number;
  network_tx: number;
  processes: number;
  ip_address: string;
  arch: string;
}

export interface HostStatus {
  id: string;
  connected: boolean;
  last_seen: string | null;
  last_error: string | null;
  system_info: SystemInfo | null;
}
