// The studio's sidebar: the avatars with the one selected, and the status of the mode's back end
// (the cloud provider, or the local engine's machine with its start button).
import { CheckIcon, PlusIcon, VideoIcon } from '../icons/Icons';
import { ChooseFileButton } from './ChooseFileButton';
import { cloudRows, engineRows, type StatusRow } from './status-rows';
import type { Avatars, Engine } from './studio-ports';
import type { CloudProvider } from '../../lib/native-records';

interface StudioSidebarProps {
  desktop: boolean;
  cloud: boolean;
  avatars: Avatars;
  provider: CloudProvider | undefined;
  engine: Pick<Engine, 'status' | 'running' | 'systemInfo' | 'start'>;
}

export function StudioSidebar({ desktop, cloud, avatars, provider, engine }: StudioSidebarProps) {
  const starting = engine.status === 'starting';
  return (
    <aside className="dh-sidebar">
      <div className="dh-section__header">
        <h3 className="dh-section__title">数字人形象</h3>
        <ChooseFileButton
          desktop={desktop}
          className="dh-btn dh-btn--ghost"
          accept="image/*"
          onChoose={() => void avatars.choose()}
          onFile={avatars.addFile}
        >
          <PlusIcon size={13} /> 添加
        </ChooseFileButton>
      </div>
      <AvatarList avatars={avatars} />
      {cloud ? (
        <StatusBlock title="云端状态" rows={cloudRows(provider)} />
      ) : (
        <>
          <StatusBlock title="引擎状态" rows={engineRows(engine.systemInfo)} />
          {desktop && !engine.running && (
            <button
              type="button"
              className="dh-btn dh-btn--block dh-btn--primary"
              disabled={starting}
              onClick={() => void engine.start()}
            >
              {starting ? '启动中...' : '启动推理引擎'}
            </button>
          )}
        </>
      )}
    </aside>
  );
}

function AvatarList({ avatars }: { avatars: Avatars }) {
  return (
    <div className="dh-avatars">
      {avatars.list.map((a) => (
        <button
          type="button"
          key={a.id}
          className={`dh-avatar${a.id === avatars.selectedId ? ' dh-avatar--selected' : ''}`}
          onClick={() => avatars.select(a.id)}
        >
          <span className="dh-avatar__thumb">{a.thumbnail ? <img src={a.thumbnail} alt="" /> : <VideoIcon size={20} />}</span>
          <span className="dh-avatar__info">
            <span className="dh-avatar__name">{a.name}</span>
            <span className="dh-avatar__kind">{a.isCustom ? '自定义' : '预设'}</span>
          </span>
          {a.id === avatars.selectedId && <CheckIcon size={14} className="dh-avatar__check" />}
        </button>
      ))}
    </div>
  );
}

function StatusBlock({ title, rows }: { title: string; rows: StatusRow[] }) {
  return (
    <div className="dh-status">
      <h3 className="dh-section__title">{title}</h3>
      {rows.map((row) => (
        <div key={row.label} className="dh-status__row">
          <span className="dh-status__label">{row.label}</span>
          <span className={`dh-status__value dh-status__value--${row.ok ? 'ok' : 'warn'}`}>{row.value}</span>
        </div>
      ))}
    </div>
  );
}
