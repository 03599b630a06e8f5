// The front door of the web-service client: one HTTP transport, one socket, and the service's
// operations in seven groups that share them.
import { clearToken, HttpClient, setToken } from './http';
import type {
  AIModel,
  AuthSession,
  ChatMessage,
  ChatSendOptions,
  ChatStreamChunk,
  ChatStreamOptions,
  CreateFileRequest,
  CreateProjectRequest,
  CreateTerminalOptions,
  FileNode,
  ID,
  ProgressStats,
  Project,
  RegisterRequest,
  TerminalSession,
  UpdateFileRequest,
  UpdateProjectRequest,
  UsageStats,
  User,
  VelquorClientOptions,
  VelquorResponse,
  WSError,
} from './types';
import { WebSocketClient } from './websocket';

export const STREAM_CHUNK_EVENT = 'server:chat:stream';
export const STREAM_ERROR_EVENT = 'server:error';
export const CHAT_SEND_EVENT = 'client:chat:send';

// The envelope's data; only `success` false rejects, with the service's error text. A bodiless
// reply (204) has no envelope: the service has said the call succeeded, so it resolves with no
// value. A body that is no JSON object (null, a number, a list) is no envelope: a failure without
// a text of its own.
export function unwrap<T>(response: VelquorResponse<T> | null | undefined): T | undefined {
  if (response === undefined) return undefined;
  if (response === null || typeof response !== 'object' || Array.isArray(response) || response.success === false) {
    throw new Error((typeof response?.error === 'string' && response.error) || '请求失败');
  }
  return response.data;
}

const segment = encodeURIComponent;

// "?projectId=…" only for a non-empty project id.
function projectQuery(projectId: ID | undefined): string {
  return projectId ? `?projectId=${segment(projectId)}` : '';
}

export class VelquorClient {
  readonly http: HttpClient;
  readonly ws: WebSocketClient;

  constructor(options: VelquorClientOptions) {
    this.http = new HttpClient(options.baseURL);
    this.ws = new WebSocketClient(options.wsURL);
  }

  private async call<T>(reply: Promise<VelquorResponse<T> | undefined>): Promise<T | undefined> {
    return unwrap(await reply);
  }

  private async keepSession(reply: Promise<VelquorResponse<AuthSession> | undefined>): Promise<AuthSession | undefined> {
    const session = await this.call(reply);
    if (session) setToken(session.accessToken);
    return session;
  }

  readonly auth = {
    login: (email: string, password: string) =>
      this.keepSession(this.http.post<VelquorResponse<AuthSession>>('/api/auth/login', { email, password })),
    register: (data: RegisterRequest) =>
      this.keepSession(this.http.post<VelquorResponse<AuthSession>>('/api/auth/register', data)),
    // The token goes whether or not the service heard about it; a failed request still rejects.
    logout: async (): Promise<void> => {
      try {
        await this.http.post('/api/auth/logout');
      } finally {
        clearToken();
      }
    },
    me: () => this.call(this.http.get<VelquorResponse<User>>('/api/auth/me')),
  };

  // Reading, creating, changing and deleting one record of a collection.
  private records<T, Create, Update>(path: string) {
    const one = (id: ID) => `${path}/${segment(id)}`;
    return {
      get: (id: ID) => this.call(this.http.get<VelquorResponse<T>>(one(id))),
      create: (data: Create) => this.call(this.http.post<VelquorResponse<T>>(path, data)),
      update: (id: ID, data: Update) => this.call(this.http.put<VelquorResponse<T>>(one(id), data)),
      delete: async (id: ID): Promise<void> => {
        await this.call(this.http.delete<VelquorResponse<unknown>>(one(id)));
      },
    };
  }

  readonly projects = {
    list: () => this.call(this.http.get<VelquorResponse<Project[]>>('/api/projects')),
    ...this.records<Project, CreateProjectRequest, UpdateProjectRequest>('/api/projects'),
  };

  readonly files = {
    list: (projectId?: ID) => this.call(this.http.get<VelquorResponse<FileNode[]>>(`/api/files${projectQuery(projectId)}`)),
    ...this.records<FileNode, CreateFileRequest, UpdateFileRequest>('/api/files'),
  };

  readonly chat = {
    // Absent options are left out of the body.
    send: (message: string, options: ChatSendOptions = {}) =>
      this.call(
        this.http.post<VelquorResponse<ChatMessage>>('/api/chat', {
          message,
          projectId: options.projectId,
          model: options.model,
          history: options.history,
        }),
      ),
    history: (projectId?: ID) =>
      this.call(this.http.get<VelquorResponse<ChatMessage[]>>(`/api/chat/history${projectQuery(projectId)}`)),
    stream: (message: string, options: ChatStreamOptions, onChunk: (delta: string) => void) => this.stream(message, options, onChunk),
    models: () => this.call(this.http.get<VelquorResponse<AIModel[]>>('/api/models')),
  };

  readonly terminal = {
    create: (projectId: ID, options?: CreateTerminalOptions) =>
      this.call(this.http.post<VelquorResponse<TerminalSession>>(`/api/projects/${segment(projectId)}/terminal`, options)),
    input: (sessionId: ID, data: string) => this.ws.send('client:terminal:input', { sessionId, data }),
    resize: (sessionId: ID, cols: number, rows: number) => this.ws.send('client:terminal:resize', { sessionId, cols, rows }),
    kill: (sessionId: ID) => this.ws.send('client:terminal:kill', { sessionId }),
  };

  readonly usage = {
    get: () => this.call(this.http.get<VelquorResponse<UsageStats>>('/api/usage')),
  };

  readonly progress = {
    get: () => this.call(this.http.get<VelquorResponse<ProgressStats>>('/api/progress')),
  };

  // The socket carries no request id, so every chunk reaches every pending stream: keep one in
  // flight at a time. The promise settles once, on the done chunk or the first error.
  private stream(message: string, options: ChatStreamOptions, onChunk: (delta: string) => void): Promise<string> {
    return new Promise((resolve, reject) => {
      let text = '';
      const settle = () => {
        this.ws.off(STREAM_CHUNK_EVENT, onStream);
        this.ws.off(STREAM_ERROR_EVENT, onError);
      };
      const onStream = (payload: unknown) => {
        const chunk = (payload ?? {}) as Partial<ChatStreamChunk>;
        if (typeof chunk.delta === 'string' && chunk.delta) {
          text += chunk.delta;
          onChunk(chunk.delta);
        }
        if (chunk.done === true) {
          settle();
          resolve(text);
        }
      };
      const onError = (payload: unknown) => {
        settle();
        reject(new Error((payload as Partial<WSError> | null)?.message || '流式聊天失败'));
      };
      this.ws.on(STREAM_CHUNK_EVENT, onStream);
      this.ws.on(STREAM_ERROR_EVENT, onError);
      this.ws.send(CHAT_SEND_EVENT, { message, projectId: options.projectId, model: options.model, history: options.history });
    });
  }
}

// Each group's own type, for a caller handed one group rather than the client.
export type AuthAPI = VelquorClient['auth'];
export type ProjectsAPI = VelquorClient['projects'];
export type FilesAPI = VelquorClient['files'];
export type ChatAPI = VelquorClient['chat'];
export type TerminalAPI = VelquorClient['terminal'];
export type UsageAPI = VelquorClient['usage'];
export type ProgressAPI = VelquorClient['progress'];
