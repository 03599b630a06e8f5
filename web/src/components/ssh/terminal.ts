// Lines of the terminal modal.
import type { SshHost } from '../../lib/native-records';

export const address = (host: Pick<SshHost, 'username' | 'host'>) => `${host.username}@${host.host}`;

export function openingLines(host: SshHost): string[] {
  return [`已连接到 ${address(host)}:${host.port}`, ''];
}

export function outputLines(output: string): string[] {
  return output === '' ? ['(无输出)'] : output.split('\n');
}
