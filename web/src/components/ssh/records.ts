// The SSH commands' records decoded where their replies enter the view, so the cards only ever
// see records of the shapes they draw.
import { arrayOf, boolean, decode, listOf, number, optional, record, text, type Decoder } from '../../lib/decode';
import type { HostSystemInfo, SshHost } from '../../lib/native-records';

// Kept as the program sent it, null included: the view sends the record back as it holds it.
const nullableText: Decoder<string | null | undefined> = (value, path) => (value === null ? null : optional(text)(value, path));

const sshHost: Decoder<SshHost> = record({
  id: text,
  name: text,
  host: text,
  port: number,
  username: text,
  auth_type: text,
  password: nullableText,
  private_key_path: nullableText,
  group: nullableText,
  color: nullableText,
});

const systemInfo: Decoder<HostSystemInfo> = record({
  hostname: text,
  os: text,
  kernel: text,
  uptime: text,
  cpu_model: text,
  cpu_cores: number,
  cpu_usage: number,
  mem_total: number,
  mem_used: number,
  mem_usage: number,
  disk_total: number,
  disk_used: number,
  disk_usage: number,
  swap_total: number,
  swap_used: number,
  load_avg: arrayOf(number),
  network_rx: number,
  network_tx: number,
  processes: number,
  ip_address: text,
  arch: text,
});

// Only what the view reads of `ssh_all_status`.
const sessionStatus = record({ id: text, connected: boolean });
export type SessionStatus = ReturnType<typeof sessionStatus>;

// A saved host that does not decode is left out of the list; null is an empty list.
export const hostList = (reply: unknown): SshHost[] => decode(listOf(sshHost), reply ?? []) ?? [];

export const sessionStatuses = (reply: unknown): SessionStatus[] => decode(listOf(sessionStatus), reply ?? []) ?? [];

// A record that does not decode counts as no record: the connection answered nothing usable.
export const hostSystemInfo = (reply: unknown): HostSystemInfo | null => decode(systemInfo, reply) ?? null;
