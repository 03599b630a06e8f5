import { PelkinLogo, SettingsIcon } from '../icons/Icons';
import { VIEWS, type ViewKey } from './views';

interface NavRailProps {
  active: ViewKey;
  onSelect: (view: ViewKey) => void;
}

export function NavRail({ active, onSelect }: NavRailProps) {
  return (
    <nav className="pelkin-nav">
      <div className="pelkin-nav__logo">
        <PelkinLogo size={32} />
      </div>
      {VIEWS.map(({ key, label, icon: Icon }) => (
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
