// Records of the live-event socket.
export interface WebSocketOptions {
  maxReconnect?: number;
  reconnectDelay?: number;
  heartbeatInterval?: number;
}

export type WebSocketEventHandler = (payload: unknown) => void;

export type WebSocketState = 'disconnected' | 'connecting' | 'connected' | 'closing' | 'unknown';
