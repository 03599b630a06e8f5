import { useEffect, useState } from 'react';
import { invoke } from '../../lib/desktop-env';
import type { HostStatus, SshHost } from '../../lib/native-records';
import { PlusIcon, RefreshIcon, ServerIcon } from '../icons/Icons';
import { Spinner } from '../ui/Spinner';
import { withSavedHost } from './host-form';
import { stateOf } from './host-states';
import { HostCard } from './HostCard';
import { HostFormModal } from './HostFormModal';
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
  const { states, connect, disconnect, forget, adopt, refresh } = useHostMonitor();

  useEffect(() => {
    let shown = true;
    void (async () => {
      let list: SshHost[];
      try {
        list = (await invoke('ssh_list_hosts')) ?? [];
      } catch {
        list = [];
      }
      if (!shown) return;
      setHosts(list);
      setLoading(false);
      let statuses: HostStatus[];
      try {
        statuses = (await invoke('ssh_all_status')) ?? [];
      } catch {
        return;
      }
      const saved = new Set(list.map((h) => h.id));
      if (shown) await adopt(statuses.filter((s) => s.connected && saved.has(s.id)).map((s) => s.id));
    })();
    return () => {
      shown = false;
    };
  }, [adopt]);

  const save = async (host: SshHost) => {
    try {
      await invoke('ssh_save_host', { host });
    } catch (error) {
      console.error('保存失败:', error);
      return;
    }
    setHosts((list) => withSavedHost(list, host));
    setForm(null);
  };

  const remove = async (id: string) => {
    try {
      await invoke('ssh_delete_host', { hostId: id });
    } catch (error) {
      console.error('删除失败:', error);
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
        <HostFormModal host={form.editing} onSave={(h) => void save(h)} onClose={() => setForm(null)} />
      )}
      {terminalHost && <TerminalModal host={terminalHost} onClose={() => setTerminalHost(null)} />}
    </div>
  );
}
