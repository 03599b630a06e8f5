// The maker's live-event socket, opened by the page shell for as long as it is mounted.
import { WebSocketClient } from '@pelkin/api';
import { apiSocketUrl, pageLocation, WS_URL } from './addresses';

export const apiSocket = new WebSocketClient(apiSocketUrl(WS_URL, pageLocation()));
