// A scriptable stand-in for the web service: HTTP routes, the chat socket and the Work progress
// socket, recording what the page sends. Attach it to a site (site.mjs) so it answers on the
// page's own origin; service-host.mjs carries the build's service host there too.
import { WebSocketServer } from 'ws';

export const CHAT_SOCKET_PATH = '/api/chat/ws';
export const WORK_SOCKET_PATH = '/api/work/ws';

export function createWebService() {
  const routes = new Map();
  const requests = [];
  const chats = [];
  const works = [];
  const wss = new WebSocketServer({ noServer: true });
  // What each new chat socket does; by default it never answers.
  let chatScript = async () => undefined;
  // What each new Work socket does; by default it stays silent.
  let workScript = async () => undefined;

  const service = {
    requests,
    // One entry per chat socket: { request (the first frame, parsed), socket }.
    chats,
    // One entry per Work socket: { taskId, socket }, in the order they connected.
    works,

    // route('POST', '/api/chat', (request) => ({ status, json } | { status, body, type }))
    route(method, path, responder) {
      routes.set(`${method} ${path}`, responder);
    },

    // script(chat) with chat = { request, send(frame), close(), socket }; a script may wait.
    onChat(script) {
      chatScript = script;
    },

    // script(work) with work = { taskId, send(frame), close(), socket }, started when it connects.
    onWork(script) {
      workScript = script;
    },

    async handle(req, res) {
      const path = new URL(req.url, 'http://x').pathname;
      const responder = routes.get(`${req.method} ${path}`);
      if (!responder) return false;
      const chunks = [];
      for await (const chunk of req) chunks.push(chunk);
      const text = Buffer.concat(chunks).toString('utf8');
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
      const url = new URL(req.url, 'http://x');
      if (url.pathname === WORK_SOCKET_PATH) {
        wss.handleUpgrade(req, socket, head, (ws) => {
          const work = {
            taskId: url.searchParams.get('taskId'),
            socket: ws,
            send: (frame) => ws.send(typeof frame === 'string' ? frame : JSON.stringify(frame)),
            close: () => ws.close(),
          };
          works.push(work);
          Promise.resolve(workScript(work)).catch(() => ws.terminate());
        });
        return;
      }
      if (url.pathname !== CHAT_SOCKET_PATH) {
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

// A responder that takes the request and never answers: a service that accepts and then hangs.
export const neverAnswer = () => new Promise(() => {});
