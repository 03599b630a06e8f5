// Records of the web-service transports.

export interface HttpRequestOptions {
  signal?: AbortSignal;
  headers?: Record<string, string>;
  // Milliseconds; absent or 0 means no time-out.
  timeout?: number;
}

export interface WebSocketOptions {
  maxReconnect?: number;
  reconnectDelay?: number;
  heartbeatInterval?: number;
}

export type WebSocketEventHandler = (payload: unknown) => void;

export type WebSocketState = 'disconnected' | 'connecting' | 'connected' | 'closing' | 'unknown';

export interface VelquorClientOptions {
  baseURL: string;
  wsURL: string;
}

// Envelope of every reply of the web service.
export interface VelquorResponse<T> {
  success: boolean;
  data?: T;
  error?: string;
}
