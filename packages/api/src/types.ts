// Records of the web-service client: its transports' options, the service's envelope and the
// service's vocabulary.

export interface HttpRequestOptions {
  signal?: AbortSignal;
  // Laid over the client's own headers; a stored token still replaces "Authorization".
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

// Records of the web service's vocabulary.

export type ID = string;
export type ISODateString = string;
export type Metadata = Record<string, unknown>;

export type UserRole = 'admin' | 'user' | 'guest';

export interface UserSettings {
  theme: 'light' | 'dark' | 'auto';
  fontSize: number;
  tabSize: number;
  autoSave: boolean;
  // Milliseconds.
  autoSaveInterval: number;
  shell: 'bash' | 'zsh' | 'powershell' | 'cmd';
  language: 'zh-CN' | 'en-US';
  preferredModel?: string;
}

export interface User {
  id: ID;
  email: string;
  username: string;
  avatar?: string;
  role: UserRole;
  isActive: boolean;
  settings?: UserSettings;
  createdAt: ISODateString;
  updatedAt: ISODateString;
}

export interface AuthSession {
  accessToken: string;
  refreshToken: string;
  // Unix time in milliseconds.
  expiresAt: number;
  user: User;
}

export interface LoginRequest {
  email: string;
  password: string;
}

export interface RegisterRequest {
  email: string;
  username: string;
  password: string;
}

export type ProjectRole = 'owner' | 'editor' | 'viewer';

export interface ProjectMember {
  userId: ID;
  user?: Pick<User, 'id' | 'username' | 'avatar'>;
  role: ProjectRole;
  joinedAt: ISODateString;
}

export interface ProjectSettings {
  language: string;
  runtime: 'node' | 'python' | 'rust' | 'go' | 'java' | 'static';
  isPublic: boolean;
  gitUrl?: string;
  envVars?: Record<string, string>;
}

export interface Project {
  id: ID;
  name: string;
  description?: string;
  ownerId: ID;
  members: ProjectMember[];
  files?: FileNode[];
  settings?: ProjectSettings;
  createdAt: ISODateString;
  updatedAt: ISODateString;
}

export interface CreateProjectRequest {
  name: string;
  description?: string;
  settings?: ProjectSettings;
}

export interface UpdateProjectRequest {
  name?: string;
  description?: string;
  settings?: ProjectSettings;
}

export type FileType = 'file' | 'directory' | 'symlink';

export interface FileNode {
  id: ID;
  name: string;
  type: FileType;
  // Relative to the project root.
  path: string;
  children?: FileNode[];
  // Bytes.
  size?: number;
  modifiedAt?: ISODateString;
  // View state.
  expanded?: boolean;
}

export interface CreateFileRequest {
  projectId: ID;
  name: string;
  path: string;
  content?: string;
  // For highlighting.
  language?: string;
  isDirectory?: boolean;
}

export interface UpdateFileRequest {
  name?: string;
  content?: string;
  language?: string;
}

export type ChatRole = 'user' | 'assistant' | 'system';
export type AIProvider = 'openai' | 'anthropic' | 'google';

export interface TokenUsage {
  promptTokens: number;
  completionTokens: number;
  totalTokens: number;
}

// The service's chat message; the page keeps a record of its own under the same name.
export interface ChatMessage {
  id: ID;
  projectId: ID;
  userId?: ID;
  role: ChatRole;
  content: string;
  provider?: AIProvider;
  model?: string;
  tokenUsage?: TokenUsage;
  contextFiles?: string[];
  createdAt: ISODateString;
}

export interface ChatHistoryEntry {
  role: ChatRole;
  content: string;
}

export interface ChatSendOptions {
  projectId?: ID;
  model?: string;
  history?: ChatHistoryEntry[];
}

export type ChatStreamOptions = ChatSendOptions;

export interface ChatStreamChunk {
  delta: string;
  done: boolean;
  // With the last chunk.
  tokenUsage?: TokenUsage;
}

export interface AIModel {
  id: string;
  name: string;
  description: string;
  vision: boolean;
  reasoning: boolean;
  brand: string;
}

export interface CreateTerminalOptions {
  shell?: string;
  cwd?: string;
  cols?: number;
  rows?: number;
}

export type TerminalStatus = 'running' | 'exited' | 'killed';

export interface TerminalSession {
  id: ID;
  projectId: ID;
  userId: ID;
  shell: string;
  cwd: string;
  status: TerminalStatus;
  exitCode?: number;
  createdAt: ISODateString;
  lastActiveAt: ISODateString;
}

export interface WSError {
  code: string;
  message: string;
}

export interface ModelUsage {
  modelId: string;
  modelName: string;
  brand: string;
  requests: number;
  tokens: number;
}

export interface DailyTrend {
  // Weekday label.
  day: string;
  tokens: number;
}

export interface UsageStats {
  totalTokens: number;
  tokenLimit: number;
  monthlyUsed: number;
  monthlyLimit: number;
  apiCalls: number;
  todayCalls: number;
  // Milliseconds.
  avgLatency: number;
  modelBreakdown: ModelUsage[];
  // The last 7 days.
  dailyTrend: DailyTrend[];
}

export type ModuleStatus = 'done' | 'in-progress' | 'pending';

export interface ModuleProgress {
  id: string;
  name: string;
  path: string;
  status: ModuleStatus;
  // 0 to 100.
  progress: number;
  description: string;
}

export type MilestoneStatus = 'done' | 'current' | 'upcoming';

export interface Milestone {
  id: string;
  title: string;
  date: string;
  status: MilestoneStatus;
  description: string;
}

export type TaskPriority = 'high' | 'medium' | 'low';

export interface TaskItem {
  id: string;
  title: string;
  module: string;
  priority: TaskPriority;
  done: boolean;
}

export interface ProgressStats {
  modules: ModuleProgress[];
  milestones: Milestone[];
  tasks: TaskItem[];
  // 0 to 100.
  overallProgress: number;
  doneCount: number;
  inProgressCount: number;
  pendingCount: number;
}

// Declared for the service; no operation of the package sends or receives these.

export interface PaginationParams {
  // From 1.
  page: number;
  pageSize: number;
}

export interface PaginatedData<T> {
  items: T[];
  total: number;
  page: number;
  pageSize: number;
  totalPages: number;
}

export interface ApiError {
  code: string;
  message: string;
  details?: Record<string, string[]>;
}

export interface ApiResponse<T> {
  success: boolean;
  data?: T;
  error?: ApiError;
  timestamp: ISODateString;
  requestId?: string;
}

export type PaginatedResponse<T> = ApiResponse<PaginatedData<T>>;

export interface FileContent {
  id: ID;
  projectId: ID;
  path: string;
  content: string;
  encoding: 'utf-8' | 'base64';
  mimeType?: string;
  // Bytes.
  size: number;
  modifiedBy?: ID;
  createdAt: ISODateString;
  updatedAt: ISODateString;
}

export type FileOperation = 'create' | 'update' | 'delete' | 'rename' | 'move';

export interface FileChangeEvent {
  operation: FileOperation;
  path: string;
  // Rename and move.
  newPath?: string;
  // Create and update.
  content?: string;
  userId: ID;
  timestamp: ISODateString;
}

export interface ChatRequest {
  projectId: ID;
  message: string;
  provider?: AIProvider;
  model?: string;
  contextFiles?: string[];
  stream?: boolean;
}

export interface TerminalCommand {
  id: ID;
  sessionId: ID;
  projectId: ID;
  command: string;
  output: string;
  cwd: string;
  // 0 is success.
  exitCode: number;
  // Milliseconds.
  duration: number;
  userId: ID;
  executedAt: ISODateString;
}

export interface TerminalInput {
  sessionId: ID;
  data: string;
}

export type TerminalOutput = TerminalInput;

export type SyncStatus = 'synced' | 'syncing' | 'offline' | 'conflict';

export interface AwarenessState {
  userId: ID;
  username: string;
  filePath?: string;
  line?: number;
  column?: number;
  selectionStart?: number;
  selectionEnd?: number;
  color?: string;
  lastActive: number;
}

export interface FileSyncState {
  path: string;
  status: SyncStatus;
  version: number;
  syncedAt: ISODateString;
}

export type MemoryType = 'core' | 'short_term' | 'long_term';

export interface MemoryEntry {
  id: ID;
  projectId: ID;
  type: MemoryType;
  content: string;
  summary?: string;
  // Long-term entries.
  embeddingId?: string;
  messageId?: ID;
  // 0 to 1.
  importance?: number;
  createdAt: ISODateString;
  accessedAt?: ISODateString;
}

export type WSMessageType = 'chat' | 'terminal' | 'file' | 'sync' | 'awareness' | 'notification' | 'ping' | 'pong' | 'error';

export interface WSMessage {
  type: WSMessageType;
  event: string;
  data: unknown;
  timestamp: ISODateString;
}
