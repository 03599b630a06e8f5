// The page's one error box: an icon, an optional title, the text, optional actions and an
// optional close button. `name` adds a view's own classes (its place on the page, and the
// `__title` and `__text` parts) beside the shared look.
import type { ReactNode } from 'react';
import { CloseIcon } from '../icons/Icons';
import { strokeIcon } from '../icons/stroke-icon';
import './ui.css';

const AlertIcon = strokeIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 8v5M12 16v.01" />
  </>,
);

interface ErrorBannerProps {
  name: string;
  text: string;
  title?: string;
  onClose?: () => void;
  children?: ReactNode;
}

export function ErrorBanner({ name, text, title, onClose, children }: ErrorBannerProps) {
  return (
    <div className={`ui-error ${name}`} role="alert">
      <AlertIcon size={16} className="ui-error__icon" />
      <div className="ui-error__body">
        {title && <p className={`ui-error__title ${name}__title`}>{title}</p>}
        <p className={`ui-error__text ${name}__text`}>{text}</p>
        {children}
      </div>
      {onClose && (
        <button type="button" className="ui-error__close" aria-label="关闭" onClick={onClose}>
          <CloseIcon size={14} />
        </button>
      )}
    </div>
  );
}
