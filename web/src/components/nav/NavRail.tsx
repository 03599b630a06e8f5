import { PelkinLogo, SettingsIcon, type IconComponent } from '../icons/Icons';

// One button of the rail: the shell's view table hands them in, so the rail names no view.
export interface RailItem<K extends string> {
  key: K;
  label: string;
  icon: IconComponent;
}

interface NavRailProps<K extends string> {
  items: readonly RailItem<K>[];
  active: K;
  onSelect: (view: K) => void;
}

export function NavRail<K extends string>({ items, active, onSelect }: NavRailProps<K>) {
  return (
    <nav className="pelkin-nav">
      <div className="pelkin-nav__logo">
        <PelkinLogo size={32} />
      </div>
      {items.map(({ key, label, icon: Icon }) => (
        <button
          key={key}
          type="button"
          className={`pelkin-nav__item${key === active ? ' pelkin-nav__item--active' : ''}`}
          data-tooltip={label}
          aria-label={label}
          onClick={() => onSelect(key)}
        >
          <Icon size={22} />
          <span className="pelkin-nav__label">{label}</span>
        </button>
      ))}
      <div className="pelkin-nav__bottom">
        <button type="button" className="pelkin-nav__item" data-tooltip="设置" title="设置" aria-label="设置">
          <SettingsIcon size={22} />
        </button>
      </div>
    </nav>
  );
}
