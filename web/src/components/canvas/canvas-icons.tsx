// Drawings only the canvas uses.
import { strokeIcon } from '../icons/stroke-icon';

export const CursorIcon = strokeIcon(<path d="M5 3l14 7-6 2-2 6Z" />);
export const HandIcon = strokeIcon(
  <path d="M8 13V5.5a1.5 1.5 0 0 1 3 0V12M11 11V4.5a1.5 1.5 0 0 1 3 0V12M14 11.5V6a1.5 1.5 0 0 1 3 0v7c0 4-2.5 7-6 7-2.6 0-4-1.2-5.5-3.5L3.8 13.4a1.5 1.5 0 0 1 2.5-1.6L8 14" />,
);
export const BrushIcon = strokeIcon(
  <>
    <path d="M18.5 3.5a2.1 2.1 0 0 1 3 3L12 16l-3-3Z" />
    <path d="M9 13c-2.5 0-4 1.7-4 4 0 1.5-1 2.5-2 3 4.5.5 8-1 8-5" />
  </>,
);
export const EraserIcon = strokeIcon(
  <>
    <path d="m7 21-4-4a2 2 0 0 1 0-2.8L13.2 4a2 2 0 0 1 2.8 0L21 9a2 2 0 0 1 0 2.8L11.8 21Z" />
    <path d="M21 21H7M8.5 8.5l7 7" />
  </>,
);
export const TextIcon = strokeIcon(<path d="M5 6V4h14v2M12 4v16M9 20h6" />);
export const FitIcon = strokeIcon(<path d="M4 9V4h5M20 9V4h-5M4 15v5h5M20 15v5h-5" />);
export const ActualSizeIcon = strokeIcon(
  <>
    <rect x="3" y="5" width="18" height="14" rx="2" />
    <path d="M8 10v5M15 10v5M11.5 10.5v.01M11.5 14.5v.01" />
  </>,
);
export const EyeIcon = strokeIcon(
  <>
    <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12Z" />
    <circle cx="12" cy="12" r="3" />
  </>,
);
export const EyeOffIcon = strokeIcon(
  <>
    <path d="M10.6 5.1A10 10 0 0 1 12 5c6.4 0 10 7 10 7a17 17 0 0 1-3 3.8M6.6 6.6C3.8 8.4 2 12 2 12s3.6 7 10 7c1.8 0 3.4-.5 4.8-1.3" />
    <path d="M9.9 9.9a3 3 0 0 0 4.2 4.2M3 3l18 18" />
  </>,
);
export const TrashIcon = strokeIcon(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13M10 11v6M14 11v6" />);
export const WandIcon = strokeIcon(
  <path d="m15 4 .8 2.2L18 7l-2.2.8L15 10l-.8-2.2L12 7l2.2-.8ZM4 20l10-10M19 13l.5 1.5L21 15l-1.5.5L19 17l-.5-1.5L17 15l1.5-.5Z" />,
);
export const ExpandIcon = strokeIcon(<path d="M15 3h6v6M9 21H3v-6M21 3l-7 7M3 21l7-7" />);
