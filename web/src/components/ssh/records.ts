// The SSH commands' replies read where they enter the view (by the decoders of
// lib/native-records.ts), so the cards only ever see records of the shapes they draw.
import { decode, listOf } from '../../lib/decode';
import { sessionStatus, sshHost, sshSystemInfo, type HostSystemInfo, type SessionStatus, type SshHost } from '../../lib/native-records';

// A saved host that does not decode is left out of the list; null is an empty list.
export const hostList = (reply: unknown): SshHost[] => decode(listOf(sshHost), reply ?? []) ?? [];

export const sessionStatuses = (reply: unknown): SessionStatus[] => decode(listOf(sessionStatus), reply ?? []) ?? [];

// A record that does not decode counts as no record: the connection answered nothing usable.
export const hostSystemInfo = (reply: unknown): HostSystemInfo | null => decode(sshSystemInfo, reply) ?? null;
