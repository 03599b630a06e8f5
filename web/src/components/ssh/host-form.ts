// The host form's values, its checks and the records it sends.
import type { SshHost } from '../../lib/native-records';
import { randomPart } from '../../lib/uid';

export const COLOR_PALETTE = ['#007AFF', '#30d158', '#bf5af2', '#ff9500', '#64d2ff', '#ff375f', '#5e5ce6', '#ffd60a'] as const;

export const DEFAULT_PORT = 22;

export type AuthType = 'password' | 'key';

export interface FormValues {
  name: string;
  host: string;
  port: number;
  username: string;
  authType: AuthType;
  password: string;
  keyPath: string;
  color: string;
}

// Only "#rrggbb" is drawn: the card appends an alpha pair to it.
export function hostColor(color: string | null | undefined): string {
  return typeof color === 'string' && /^#[0-9a-fA-F]{6}$/.test(color) ? color : COLOR_PALETTE[0];
}

export function genId(now: number = Date.now(), random: number = Math.random()): string {
  return `ssh-${now}-${randomPart(random)}`;
}

export function readPort(text: string): number {
  const port = parseInt(text, 10);
  return Number.isNaN(port) || port === 0 ? DEFAULT_PORT : port;
}

export function initialValues(edited: SshHost | null): FormValues {
  return {
    name: edited?.name ?? '',
    host: edited?.host ?? '',
    port: edited?.port ?? DEFAULT_PORT,
    username: edited?.username ?? 'root',
    authType: edited?.auth_type === 'key' ? 'key' : 'password',
    // Never shown again, also when editing.
    password: '',
    keyPath: edited?.private_key_path ?? '',
    color: hostColor(edited?.color),
  };
}

// Why "保存" is disabled: the first field, in the form's order, that the record cannot be saved
// with; null when it can. A port the native record cannot hold would make the save fail.
export function missingField(values: FormValues): string | null {
  if (values.name.trim() === '') return '请填写设备名称';
  if (values.host.trim() === '') return '请填写主机地址';
  if (!(Number.isInteger(values.port) && values.port >= 1 && values.port <= 65535)) return '端口须在 1 到 65535 之间';
  if (values.username.trim() === '') return '请填写用户名';
  return null;
}

// An empty field while editing keeps the password the host already holds.
function password(values: FormValues, edited: SshHost | null): string {
  return values.password !== '' ? values.password : (edited?.password ?? '');
}

function credentials(values: FormValues, edited: SshHost | null): Pick<SshHost, 'password' | 'private_key_path'> {
  return values.authType === 'password' ? { password: password(values, edited) } : { private_key_path: values.keyPath };
}

export function saveRecord(values: FormValues, edited: SshHost | null, newId: string): SshHost {
  return {
    id: edited?.id ?? newId,
    name: values.name.trim(),
    host: values.host.trim(),
    port: values.port,
    username: values.username.trim(),
    auth_type: values.authType,
    ...credentials(values, edited),
    color: values.color,
  };
}

export function testRecord(values: FormValues, edited: SshHost | null): SshHost {
  return {
    id: edited?.id ?? 'test',
    name: values.name,
    host: values.host,
    port: values.port,
    username: values.username,
    auth_type: values.authType,
    ...credentials(values, edited),
    color: values.color,
  };
}

// Save replaces the entry with the same id in place, else appends.
export function withSavedHost(hosts: readonly SshHost[], saved: SshHost): SshHost[] {
  return hosts.some((h) => h.id === saved.id) ? hosts.map((h) => (h.id === saved.id ? saved : h)) : [...hosts, saved];
}
