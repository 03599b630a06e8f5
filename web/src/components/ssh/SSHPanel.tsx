import { useEffect, useState } from 'react';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import type { SessionStatus, SshHost } from '../../lib/native-records';
import { useNewestRequest } from '../../lib/newest-request';
import { PlusIcon, RefreshIcon, ServerIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { withSavedHost } from './host-form';
import { stateOf } from './host-states';
import { HostCard } from './HostCard';
import { HostFormModal } from './HostFormModal';
import { hostList, sessionStatuses } from './records';
import { TerminalModal } from './TerminalModal';
import { useHostMonitor } from './use-host-monitor';
import './ssh.css';

// null: the form is closed; editing null: a new host.
type FormTarget = { editing: SshHost | null } | null;

export function SSHPanel() {
  const [hosts, setHosts] = useState<SshHost[]>([]);
  const [loading, setLoading] = useState(true);
  const [form, setForm] = useState<FormTarget>(null);
  const [terminalHost, setTerminalHost] = useState<SshHost | null>(null);
  const { states, connect, disconnect, forget, report, adopt, refresh } = useHostMonitor();
  const listing = useNewestRequest();

  useEffect(() => {
    const signal = listing.next();
    void (async () => {
      let list: SshHost[];
      try {
        list = hostList(await invoke('ssh_list_hosts'));
      } catch {
        list = [];
      }
      if (signal.aborted) return;
      setHosts(list);
      setLoading(false);
      let statuses: SessionStatus[];
      try {
        statuses = sessionStatuses(await invoke('ssh_all_status'));
      } catch {
        return;
      }
      const saved = new Set(list.map((h) => h.id));
      if (!signal.aborted) await adopt(statuses.filter((s) => s.connected && saved.has(s.id)).map((s) => s.id));
    })();
  }, [listing, adopt]);

  // The failure's text, shown in the form, which stays open; null once saved.
  const save = async (host: SshHost): Promise<string | null> => {
    try {
      await invoke('ssh_save_host', { host });
    } catch (error) {
      return `保存失败: ${textOf(error)}`;
    }
    setHosts((list) => withSavedHost(list, host));
    setForm(null);
    return null;
  };

  const remove = async (id: string) => {
    try {
      await invoke('ssh_delete_host', { hostId: id });
    } catch (error) {
      report(id, `删除失败: ${textOf(error)}`);
      return;
    }
    setHosts((list) => list.filter((h) => h.id !== id));
    forget(id);
  };

  const online = hosts.filter((h) => stateOf(states, h.id).connState === 'online').length;
  const openForm = () => setForm({ editing: null });

  return (
    <div className="ssh-panel">
      <div className="ssh-toolbar">
        <div className="ssh-toolbar__left">
          <ServerIcon size={20} />
          <span className="ssh-toolbar__title">远程设备</span>
          <span className="ssh-toolbar__count">{`${online}/${hosts.length} 在线`}</span>
        </div>
        <div className="ssh-toolbar__right">
          <button type="button" className="ssh-btn ssh-btn--ghost" title="刷新状态" onClick={() => void refresh()}>
            <RefreshIcon size={15} />
            刷新
          </button>
          <button type="button" className="ssh-btn ssh-btn--primary" onClick={openForm}>
            <PlusIcon size={16} />
            添加设备
          </button>
        </div>
      </div>
      <div className="ssh-content">
        {loading ? (
          <div className="ssh-loading">
            <Spinner large className="ssh-loading__spinner" />
            <span>加载中...</span>
          </div>
        ) : hosts.length === 0 ? (
          <div className="ssh-empty">
            <ServerIcon size={64} className="ssh-empty__icon" />
            <div className="ssh-empty__title">还没有远程设备</div>
            <p className="ssh-empty__text">
              添加你的服务器、VPS 或远程电脑，Pelkin 将通过 SSH 实时监控所有设备的 CPU、内存、磁盘和网络状态。
            </p>
            <button type="button" className="ssh-btn ssh-btn--primary ssh-empty__action" onClick={openForm}>
              <PlusIcon size={16} />
              添加第一台设备
            </button>
          </div>
        ) : (
          <div className="ssh-grid">
            {hosts.map((host) => (
              <HostCard
                key={host.id}
                host={host}
                state={stateOf(states, host.id)}
                onConnect={() => void connect(host)}
                onDisconnect={() => void disconnect(host.id)}
                onEdit={() => setForm({ editing: host })}
                onDelete={() => void remove(host.id)}
                onTerminal={() => setTerminalHost(host)}
              />
            ))}
          </div>
        )}
      </div>
      {form && (
        <HostFormModal host={form.editing} onSave={save} onClose={() => setForm(null)} />
      )}
      {terminalHost && <TerminalModal host={terminalHost} onClose={() => setTerminalHost(null)} />}
    </div>
  );
}
