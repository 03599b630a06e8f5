// The tab strip: one tab per open file with its unsaved mark, and the active file's run and save.
import { CloseIcon, FileIcon, getFileTypeIcon, PlayIcon } from '../icons/Icons';
import './tab-strip.css';
import type { OpenTab } from './tabs';

interface TabStripProps {
  tabs: readonly OpenTab[];
  activeTab: OpenTab | null;
  onActivate: (path: string) => void;
  onClose: (path: string) => void;
  onRun: () => void;
  onSave: () => void;
}

export function TabStrip({ tabs, activeTab, onActivate, onClose, onRun, onSave }: TabStripProps) {
  return (
    <div className="code-tabs">
      {tabs.length === 0 ? (
        <span className="code-tabs__empty">点击左侧文件树打开文件</span>
      ) : (
        tabs.map((tab) => {
          const TypeIcon = getFileTypeIcon(tab.name);
          return (
            <div
              key={tab.path}
              className={`code-tab${tab.path === activeTab?.path ? ' code-tab--active' : ''}`}
              data-path={tab.path}
              onClick={() => onActivate(tab.path)}
            >
              <TypeIcon size={14} />
              <span className="code-tab__name">{tab.name}</span>
              {tab.dirty && <span className="code-tab__dirty" />}
              <button
                type="button"
                className="code-tab__close"
                onClick={(e) => {
                  e.stopPropagation();
                  onClose(tab.path);
                }}
              >
                <CloseIcon size={12} />
              </button>
            </div>
          );
        })
      )}
      {activeTab && (
        <div className="code-tabs__tools">
          <button type="button" className="code-tabs__tool" title="运行" onClick={onRun}>
            <PlayIcon size={14} />
          </button>
          <button type="button" className="code-tabs__tool" title="保存 (Ctrl+S)" onClick={onSave}>
            <FileIcon size={14} />
          </button>
        </div>
      )}
    </div>
  );
}
