// The editor area while no tab is active.
import { PlayIcon } from '../icons/Icons';
import './welcome.css';

const SHORTCUTS: readonly (readonly [string[], string])[] = [
  [['Ctrl', 'S'], '保存文件'],
  [['Ctrl', '/'], '切换注释'],
  [['Ctrl', 'F'], '查找'],
  [['Alt', 'Shift', 'F'], '格式化代码'],
];

export function Welcome() {
  return (
    <div className="code-welcome">
      <div className="code-welcome__logo">
        <PlayIcon size={32} />
      </div>
      <h2 className="code-welcome__title">Pelkin Code Editor</h2>
      <p className="code-welcome__text">选择左侧文件开始编辑，或尝试以下操作：</p>
      <div className="code-welcome__shortcuts">
        {SHORTCUTS.map(([keys, label]) => (
          <div key={label} className="code-welcome__shortcut">
            <span className="code-welcome__keys">
              {keys.map((key, i) => (
                <span key={key}>
                  {i > 0 && ' + '}
                  <kbd className="code-welcome__key">{key}</kbd>
                </span>
              ))}
            </span>
            <span className="code-welcome__label">{label}</span>
          </div>
        ))}
      </div>
      <p className="code-welcome__hint">右键点击文件树中的文件夹可以新建文件</p>
    </div>
  );
}
