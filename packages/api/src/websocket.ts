// The live-event socket: JSON frames, a heartbeat, and fixed-delay retries after a loss.
import type { WebSocketEventHandler, WebSocketOptions, WebSocketState } from './types';

export const DEFAULT_MAX_RECONNECT = 10;
export const DEFAULT_RECONNECT_DELAY = 3000;
export const DEFAULT_HEARTBEAT_INTERVAL = 30000;
export const HEARTBEAT_EVENT = 'ping';
// Part of the service's vocabulary; the client neither sends nor handles it.
export const HEARTBEAT_ACK_EVENT = 'pong';

type Timer = ReturnType<typeof setTimeout>;

// Closes a socket its owner is done with: its handlers go first, so its closing reports nothing
// (and starts no reconnect).
export function closeQuietly(socket: WebSocket): void {
  socket.onopen = socket.onclose = socket.onerror = socket.onmessage = null;
  socket.close();
}

export class WebSocketClient {
  private ws: WebSocket | null = null;
  private readonly maxReconnect: number;
  private readonly reconnectDelay: number;
  private readonly heartbeatInterval: number;
  private reconnectCount = 0;
  private shouldReconnect = true;
  private heartbeatTimer: ReturnType<typeof setInterval> | null = null;
  private reconnectTimer: Timer | null = null;
  private messageQueue: string[] = [];
  private readonly eventHandlers = new Map<string, Set<WebSocketEventHandler>>();

  constructor(
    readonly url: string,
    options: WebSocketOptions = {},
  ) {
    this.maxReconnect = options.maxReconnect ?? DEFAULT_MAX_RECONNECT;
    this.reconnectDelay = options.reconnectDelay ?? DEFAULT_RECONNECT_DELAY;
    this.heartbeatInterval = options.heartbeatInterval ?? DEFAULT_HEARTBEAT_INTERVAL;
  }

  connect(): void {
    if (this.ws && (this.ws.readyState === WebSocket.OPEN || this.ws.readyState === WebSocket.CONNECTING)) return;
    this.cancelReconnect();
    this.shouldReconnect = true;
    this.reconnectCount = 0;
    this.open();
  }

  disconnect(): void {
    this.shouldReconnect = false;
    this.stopHeartbeat();
    this.cancelReconnect();
    this.messageQueue = [];
    if (this.ws) closeQuietly(this.ws);
    this.ws = null;
  }

  send(event: string, data: unknown): void {
    const frame = JSON.stringify({ event, data: data === undefined ? null : data, timestamp: new Date().toISOString() });
    if (this.isConnected()) this.ws!.send(frame);
    else this.messageQueue.push(frame);
  }

  on(event: string, handler: WebSocketEventHandler): void {
    let handlers = this.eventHandlers.get(event);
    if (!handlers) this.eventHandlers.set(event, (handlers = new Set()));
    handlers.add(handler);
  }

  off(event: string, handler: WebSocketEventHandler): void {
    this.eventHandlers.get(event)?.delete(handler);
  }

  getState(): WebSocketState {
    switch (this.ws?.readyState ?? WebSocket.CLOSED) {
      case WebSocket.CONNECTING:
        return 'connecting';
      case WebSocket.OPEN:
        return 'connected';
      case WebSocket.CLOSING:
        return 'closing';
      case WebSocket.CLOSED:
        return 'disconnected';
      default:
        return 'unknown';
    }
  }

  isConnected(): boolean {
    return this.ws !== null && this.ws.readyState === WebSocket.OPEN;
  }

  private open(): void {
    let ws: WebSocket;
    try {
      ws = new WebSocket(this.url);
    } catch (err) {
      // An unusable URL counts as a failed attempt, so it never throws out of connect.
      this.ws = null;
      this.emit('error', err);
      this.closed();
      return;
    }
    this.ws = ws;
    ws.onopen = () => {
      this.reconnectCount = 0;
      this.startHeartbeat();
      this.flushQueue();
      this.emit('open', null);
    };
    ws.onclose = () => {
      if (this.ws === ws) this.ws = null;
      this.closed();
    };
    ws.onerror = (event) => this.emit('error', event);
    ws.onmessage = (event: MessageEvent) => this.handleMessage(event.data);
  }

  private closed(): void {
    this.stopHeartbeat();
    this.emit('close', null);
    if (this.shouldReconnect) this.attemptReconnect();
  }

  private attemptReconnect(): void {
    if (this.reconnectCount >= this.maxReconnect) {
      this.emit('reconnect_failed', { maxReconnect: this.maxReconnect });
      return;
    }
    this.reconnectCount += 1;
    this.emit('reconnecting', { attempt: this.reconnectCount, maxReconnect: this.maxReconnect });
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = null;
      this.open();
    }, this.reconnectDelay);
  }

  private cancelReconnect(): void {
    if (this.reconnectTimer !== null) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
  }

  private startHeartbeat(): void {
    this.stopHeartbeat();
    this.heartbeatTimer = setInterval(() => this.send(HEARTBEAT_EVENT, null), this.heartbeatInterval);
  }

  private stopHeartbeat(): void {
    if (this.heartbeatTimer !== null) clearInterval(this.heartbeatTimer);
    this.heartbeatTimer = null;
  }

  private flushQueue(): void {
    while (this.messageQueue.length > 0) {
      if (!this.isConnected()) return;
      this.ws!.send(this.messageQueue.shift()!);
    }
  }

  private handleMessage(raw: unknown): void {
    if (typeof raw === 'string') {
      let value: unknown;
      try {
        value = JSON.parse(raw);
      } catch {
        this.emit('message', raw);
        return;
      }
      if (value !== null && typeof value === 'object') {
        const frame = value as { event?: unknown; type?: unknown; data?: unknown };
        const name = frame.event ?? frame.type;
        if (typeof name === 'string') {
          this.emit(name, frame.data);
          return;
        }
      }
      this.emit('message', value);
      return;
    }
    this.emit('message', raw);
  }

  private emit(event: string, payload: unknown): void {
    for (const handler of [...(this.eventHandlers.get(event) ?? [])]) {
      try {
        handler(payload);
      } catch (err) {
        console.error(`WebSocket 事件处理器异常 [${event}]:`, err);
      }
    }
  }
}
