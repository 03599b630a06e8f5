// The front door of the web-service client: one HTTP transport and one socket.
import { HttpClient } from './http';
import type { VelquorClientOptions } from './types';
import { WebSocketClient } from './websocket';

export class VelquorClient {
  readonly http: HttpClient;
  readonly ws: WebSocketClient;

  constructor(options: VelquorClientOptions) {
    this.http = new HttpClient(options.baseURL);
    this.ws = new WebSocketClient(options.wsURL);
  }
}
