// A scriptable stand-in for the web service: HTTP routes and the chat socket, recording what
// the page sends. Attach it to a site (site.mjs) so it answers on the page's own origin.
import { WebSocketServer } from 'ws';

export const CHAT_SOCKET_PATH = '/api/chat/ws';

export function createWebService() {
  const routes = new Map();
  const requests = [];
  const chats = [];
  const wss = new WebSocketServer({ noServer: true });
  // What each new chat socket does; by default it never answers.
  let chatScript = async () => undefined;

  const service = {
    requests,
    // One entry per chat socket: { request (the first frame, parsed), socket }.
    chats,

    // route('POST', '/api/chat', (request) => ({ status, json } | { status, body, type }))
    route(method, path, responder) {
      routes.set(`${method} ${path}`, responder);
    },

    // script(chat) with chat = { request, send(frame), close(), socket }; a script may wait.
    onChat(script) {
      chatScript = script;
    },

    async handle(req, res) {
      const path = new URL(req.url, 'http://x').pathname;
      const responder = routes.get(`${req.method} ${path}`);
      if (!responder) return false;
      let text = '';
      for await (const chunk of req) text += chunk;
      let body = text;
      try {
        body = text ? JSON.parse(text) : null;
      } catch {
        // Kept as text.
      }
      const request = { method: req.method, path, headers: req.headers, body };
      requests.push(request);
      const answer = await responder(request);
      if (answer.json !== undefined) {
        res.writeHead(answer.status ?? 200, { 'Content-Type': 'application/json' });
        res.end(JSON.stringify(answer.json));
      } else {
        res.writeHead(answer.status ?? 200, { 'Content-Type': answer.type ?? 'text/plain' });
        res.end(answer.body ?? '');
      }
      return true;
    },

    upgrade(req, socket, head) {
      if (new URL(req.url, 'http://x').pathname !== CHAT_SOCKET_PATH) {
        socket.destroy();
        return;
      }
      wss.handleUpgrade(req, socket, head, (ws) => {
        ws.once('message', (data) => {
          const chat = {
            request: JSON.parse(String(data)),
            socket: ws,
            send: (frame) => ws.send(typeof frame === 'string' ? frame : JSON.stringify(frame)),
            close: () => ws.close(),
          };
          chats.push(chat);
          Promise.resolve(chatScript(chat)).catch(() => ws.terminate());
        });
      });
    },

    closeSockets() {
      for (const ws of wss.clients) ws.terminate();
      wss.close();
    },
  };
  return service;
}

// Stream helpers for chat scripts.
export const chunk = (content) => ({ type: 'chunk', content });
export const done = (content = '') => ({ type: 'done', content });

// ---- Image routes (free canvas) ----
// Serves each PNG of `files` ({ path: Buffer }) with GET on its path, as the service's image files.
export function serveImages(service, files) {
  for (const [path, png] of Object.entries(files)) {
    service.route('GET', path, () => ({ body: png, type: 'image/png' }));
  }
}
