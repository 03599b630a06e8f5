import type { HostSystemInfo, SshHost } from '../../lib/native-records';
import { ServerIcon, TerminalIcon } from '../icons/Icons';
import { barWidth, formatBytes, formatLoad, formatRateOrDash } from './format';
import { hostColor } from './host-form';
import type { HostState } from './host-states';
import { address } from './terminal';

interface HostCardProps {
  host: SshHost;
  state: HostState;
  onConnect(): void;
  onDisconnect(): void;
  onEdit(): void;
  onDelete(): void;
  onTerminal(): void;
}

const STATUS_TEXT = { online: '在线', connecting: '连接中...', offline: '离线' } as const;

function Row({ label, value }: { label: string; value: string }) {
  return (
    <div className="ssh-sys-row">
      <span className="ssh-sys-row__label">{label}</span>
      <span className="ssh-sys-row__value">{value}</span>
    </div>
  );
}

function Bar({ kind, label, value, percent }: { kind: string; label: string; value: string; percent: number }) {
  return (
    <div className={`ssh-bar ssh-bar--${kind}`}>
      <div className="ssh-bar__header">
        <span>{label}</span>
        <span>{value}</span>
      </div>
      <div className="ssh-bar__track">
        <div className="ssh-bar__fill" style={{ width: barWidth(percent) }} />
      </div>
    </div>
  );
}

function Metrics({ info, state }: { info: HostSystemInfo; state: HostState }) {
  return (
    <>
      <Row label="系统" value={info.os || '-'} />
      <Row label="架构" value={`${info.arch} · ${info.kernel}`} />
      <Row label="主机名" value={info.hostname} />
      <Row label="IP" value={info.ip_address} />
      <Row label="运行时间" value={info.uptime} />
      <Row label="进程数" value={String(info.processes)} />
      <Bar kind="cpu" label={`CPU · ${info.cpu_cores} 核`} value={`${info.cpu_usage.toFixed(1)}%`} percent={info.cpu_usage} />
      <Bar
        kind="mem"
        label="内存"
        value={`${formatBytes(info.mem_used)} / ${formatBytes(info.mem_total)}`}
        percent={info.mem_usage}
      />
      <Bar
        kind="disk"
        label="磁盘"
        value={`${formatBytes(info.disk_used)} / ${formatBytes(info.disk_total)}`}
        percent={info.disk_usage}
      />
      {info.load_avg.length > 0 && <Row label="负载" value={formatLoad(info.load_avg)} />}
      <Row label="网络" value={`↓ ${formatRateOrDash(state.rate.rx)} · ↑ ${formatRateOrDash(state.rate.tx)}`} />
    </>
  );
}

export function HostCard({ host, state, onConnect, onDisconnect, onEdit, onDelete, onTerminal }: HostCardProps) {
  const { connState, sysInfo, error } = state;
  const online = connState === 'online';
  const color = hostColor(host.color);
  return (
    <div className={`ssh-card${online ? ' ssh-card--connected' : ''}`} data-host-id={host.id}>
      <div className="ssh-card__header">
        <div className="ssh-card__avatar" style={{ background: `${color}22`, color }}>
          <ServerIcon size={20} />
        </div>
        <div className="ssh-card__title">
          <div className="ssh-card__name">{host.name}</div>
          <div className="ssh-card__host">{`${address(host)}:${host.port}`}</div>
        </div>
        <span className={`ssh-card__status ssh-status--${connState}`}>
          <span className="ssh-card__status-dot" />
          {STATUS_TEXT[connState]}
        </span>
      </div>
      <div className="ssh-card__body">
        {error && <div className="ssh-card__error">{error}</div>}
        {sysInfo && <Metrics info={sysInfo} state={state} />}
        {!sysInfo && !online && (
          <div className="ssh-card__hint">
            {`${host.auth_type === 'key' ? '密钥认证' : '密码认证'} · 点击连接查看系统状态`}
          </div>
        )}
      </div>
      <div className="ssh-card__footer">
        {online ? (
          <>
            <button type="button" className="ssh-card__btn" onClick={onTerminal}>
              <TerminalIcon size={14} />
              终端
            </button>
            <button type="button" className="ssh-card__btn ssh-card__btn--disconnect" onClick={onDisconnect}>
              断开
            </button>
            <button type="button" className="ssh-card__btn" onClick={onEdit}>
              编辑
            </button>
          </>
        ) : (
          <>
            <button
              type="button"
              className="ssh-card__btn ssh-card__btn--connect"
              disabled={connState === 'connecting'}
              onClick={onConnect}
            >
              {connState === 'connecting' ? '连接中...' : '连接'}
            </button>
            <button type="button" className="ssh-card__btn" onClick={onEdit}>
              编辑
            </button>
            <button type="button" className="ssh-card__btn ssh-card__btn--delete" onClick={onDelete}>
              删除
            </button>
          </>
        )}
      </div>
    </div>
  );
}
