// Records of a Work run as the web service sends them (wire names).
export type SubTaskType = 'code' | 'image' | 'search' | 'file' | 'text' | 'terminal';
export type SubTaskStatus = 'pending' | 'running' | 'done' | 'failed';
export type WorkStatus = 'pending' | 'analyzing' | 'executing' | 'aggregating' | 'done' | 'failed';
export type ConnStatus = 'idle' | 'connecting' | 'open' | 'reconnecting' | 'closed';

export interface SubTask {
  id: string;
  // Absent when the service names a kind outside the six.
  type?: SubTaskType;
  description: string;
  model: string;
  status: SubTaskStatus;
  result?: string;
  imageUrl?: string;
  error?: string;
}

export interface WorkTaskState {
  id: string;
  task: string;
  status: WorkStatus;
  subtasks: SubTask[];
  result?: string;
  error?: string;
}

export interface WorkPanelProps {
  model: string;
  onResult?: (result: string) => void;
  className?: string;
}

export const TYPE_LABELS: Record<SubTaskType, string> = {
  code: '代码',
  image: '图像',
  search: '搜索',
  file: '文件',
  text: '文本',
  terminal: '终端',
};

export const STATUS_LABELS: Record<SubTaskStatus, string> = {
  pending: '等待',
  running: '执行中',
  done: '完成',
  failed: '失败',
};

export const PHASES = [
  { key: 'analyze', label: '主模型分析拆解', status: 'analyzing' },
  { key: 'execute', label: '子模型并行执行', status: 'executing' },
  { key: 'aggregate', label: '主模型汇总', status: 'aggregating' },
] as const satisfies readonly { key: string; label: string; status: WorkStatus }[];

export const CONN_LABELS: Record<ConnStatus, string> = {
  idle: '未连接',
  connecting: '连接中',
  open: '已连接',
  reconnecting: '重连中',
  closed: '已断开',
};
