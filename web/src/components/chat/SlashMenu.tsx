// The slash-command menu over the input.
import type { SlashCommand } from './slash-commands';

interface SlashMenuProps {
  items: readonly SlashCommand[];
  onChoose: (cmd: string) => void;
}

export function SlashMenu({ items, onChoose }: SlashMenuProps) {
  return (
    <div className="slash-menu">
      <div className="slash-menu__header">命令</div>
      {items.length === 0 ? (
        <div className="slash-menu__empty">未找到匹配的命令</div>
      ) : (
        items.map((c) => (
          <button key={c.cmd} type="button" className="slash-menu__item" onClick={() => onChoose(c.cmd)}>
            <span className="slash-menu__icon">{c.icon}</span>
            <span className="slash-menu__info">
              <span className="slash-menu__label">{c.label}</span>
              <span className="slash-menu__desc">{c.desc}</span>
            </span>
          </button>
        ))
      )}
    </div>
  );
}
