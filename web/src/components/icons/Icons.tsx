// Every icon of the page as inline vector drawings, and the product logo: the one module the
// views import them from.
import { strokeIcon } from './stroke-icon';

export type { IconComponent, IconProps } from './stroke-icon';
export { PelkinLogo, VelquorLogo } from './logo';
export * from './file-icons';

const faint = (opacity: number) => ({ fill: 'currentColor', fillOpacity: opacity, stroke: 'none' });

// activity
export const ExplorerIcon = strokeIcon(
  <>
    <path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2Z" />
    <path d="M7 13h10" />
  </>,
);
const magnifier = (
  <>
    <circle cx="11" cy="11" r="7" />
    <path d="m20 20-4-4" />
  </>
);
export const SearchIcon = strokeIcon(magnifier);
export const GitIcon = strokeIcon(
  <>
    <circle cx="6" cy="5" r="2.2" />
    <circle cx="6" cy="19" r="2.2" />
    <circle cx="18" cy="8" r="2.2" />
    <path d="M6 7.2v9.6M18 10.2c0 4-6 3-11 7" />
  </>,
);
export const AiIcon = strokeIcon(
  <>
    <path d="M12 3c.6 4.6 2.4 6.4 7 7-4.6.6-6.4 2.4-7 7-.6-4.6-2.4-6.4-7-7 4.6-.6 6.4-2.4 7-7Z" />
    <path d="M12 3c.6 4.6 2.4 6.4 7 7-4.6.6-6.4 2.4-7 7-.6-4.6-2.4-6.4-7-7 4.6-.6 6.4-2.4 7-7Z" {...faint(0.15)} />
    <path d="M19 16v4M17 18h4" opacity="0.5" />
  </>,
);
export const SettingsIcon = strokeIcon(
  <>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 1.7 0 0 0-1.5 1Z" />
  </>,
);

// common actions
export const ChevronRightIcon = strokeIcon(<path d="m9 6 6 6-6 6" />);
export const ChevronDownIcon = strokeIcon(<path d="m6 9 6 6 6-6" />);
export const CloseIcon = strokeIcon(<path d="M18 6 6 18M6 6l12 12" />);
export const PlusIcon = strokeIcon(<path d="M12 5v14M5 12h14" />);
export const RefreshIcon = strokeIcon(
  <>
    <path d="M20 11a8 8 0 0 0-14.8-4M4 13a8 8 0 0 0 14.8 4" />
    <path d="M5 3v4h4M19 21v-4h-4" />
  </>,
);
export const CollapseIcon = strokeIcon(<path d="M4 12h6M10 12 7 9M10 12l-3 3M20 12h-6M14 12l3-3M14 12l3 3" />);
export const SendIcon = strokeIcon(
  <>
    <path d="M21 3 10 14" />
    <path d="M21 3 14 21l-4-7-7-4Z" />
  </>,
);
export const CheckIcon = strokeIcon(<path d="m5 12 5 5 9-10" />);
export const TerminalIcon = strokeIcon(
  <>
    <rect x="3" y="4" width="18" height="16" rx="2" />
    <path d="m7 9 3 3-3 3M12 15h5" />
  </>,
);
export const SearchSmallIcon = strokeIcon(magnifier);
export const GearIcon = SettingsIcon;

// memory
export const BrainIcon = strokeIcon(
  <>
    <path d="M9 4a3 3 0 0 0-3 3 3 3 0 0 0-2 5 3 3 0 0 0 2 5 3 3 0 0 0 6 1V5a2 2 0 0 0-3-1Z" />
    <path d="M15 4a3 3 0 0 1 3 3 3 3 0 0 1 2 5 3 3 0 0 1-2 5 3 3 0 0 1-6 1V5a2 2 0 0 1 3-1Z" />
  </>,
);
export const SyncIcon = strokeIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M8 10h8l-2-2M16 14H8l2 2" />
  </>,
);
export const EditIcon = strokeIcon(
  <>
    <path d="M12 20H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1h7" />
    <path d="M17.5 3.5a2.1 2.1 0 0 1 3 3L12 15l-4 1 1-4Z" />
  </>,
);

// usage and progress
export const ChartIcon = strokeIcon(<path d="M4 4v16h16M8 16v-3M12 16V9M16 16V6" />);
export const RocketIcon = strokeIcon(
  <>
    <path d="M5 15c-1.5 1.3-2 5-2 5s3.7-.5 5-2c.7-.8.7-2-.1-2.8a2 2 0 0 0-2.9-.2Z" />
    <path d="M12 15 9 12a22 22 0 0 1 2-4 13 13 0 0 1 10-5c0 3-1 7-5 10a22 22 0 0 1-4 2Z" />
    <path d="M9 12H5s.5-3 2-4c1.6-1 5 0 5 0M12 15v4s3-.5 4-2c1-1.6 0-5 0-5" />
  </>,
);
export const ZapIcon = strokeIcon(<path d="M13 2 4 14h7l-1 8 9-12h-7Z" />);
export const ClockIcon = strokeIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <path d="M12 7v5l3 2" />
  </>,
);
export const TargetIcon = strokeIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <circle cx="12" cy="12" r="5.5" />
    <circle cx="12" cy="12" r="2" />
  </>,
);
export const LayersIcon = strokeIcon(
  <>
    <path d="m12 3 9 5-9 5-9-5Z" />
    <path d="m3 13 9 5 9-5M3 17.5l9 4.5 9-4.5" opacity="0.6" />
  </>,
);
export const TrendingUpIcon = strokeIcon(<path d="m3 17 6-6 4 4 8-8M15 7h6v6" />);
export const CoinIcon = strokeIcon(
  <>
    <circle cx="12" cy="12" r="9" />
    <circle cx="12" cy="12" r="9" {...faint(0.1)} />
    <path d="M14.5 9.5c-.5-1-1.5-1.5-2.5-1.5-1.5 0-2.5.8-2.5 2s1 1.6 2.5 2 2.5.8 2.5 2-1 2-2.5 2c-1 0-2-.5-2.5-1.5M12 6.5V8M12 16v1.5" />
  </>,
);

// views
export const WorkIcon = strokeIcon(
  <>
    <rect x="3" y="3" width="7.5" height="7.5" rx="2" />
    <rect x="13.5" y="3" width="7.5" height="7.5" rx="2" {...faint(0.2)} />
    <rect x="13.5" y="3" width="7.5" height="7.5" rx="2" />
    <rect x="3" y="13.5" width="7.5" height="7.5" rx="2" />
    <rect x="13.5" y="13.5" width="7.5" height="7.5" rx="2" />
  </>,
);
export const ImageIcon = strokeIcon(
  <>
    <rect x="3" y="4" width="18" height="16" rx="2.5" />
    <circle cx="9" cy="9.5" r="1.8" />
    <path d="m21 16-5-5-9 9" />
  </>,
);
export const CanvasIcon = strokeIcon(
  <>
    <rect x="4" y="4" width="16" height="16" rx="2" />
    <path d="M4 12h16M12 4v16" opacity="0.4" />
    <circle cx="4" cy="4" r="1" {...faint(1)} />
    <circle cx="20" cy="4" r="1" {...faint(1)} />
    <circle cx="4" cy="20" r="1" {...faint(1)} />
    <circle cx="20" cy="20" r="1" {...faint(1)} />
  </>,
);
export const CodeIcon = strokeIcon(<path d="m8 7-5 5 5 5M16 7l5 5-5 5M14 4l-4 16" />);
export const ServerIcon = strokeIcon(
  <>
    <rect x="3" y="4" width="18" height="7" rx="2" />
    <rect x="3" y="13" width="18" height="7" rx="2" />
    <path d="M7 7.5h.01M7 16.5h.01" />
  </>,
);
export const BrowserIcon = strokeIcon(
  <>
    <rect x="3" y="4" width="18" height="16" rx="2.5" />
    <path d="M3 9h18" />
    <path d="M6 6.5h.01M8.5 6.5h.01M11 6.5h.01" />
  </>,
);
export const VideoIcon = strokeIcon(
  <>
    <rect x="2.5" y="6" width="13" height="12" rx="2.5" />
    <path d="m15.5 10.5 6-3.5v10l-6-3.5" />
  </>,
);

// tools
export const PaperclipIcon = strokeIcon(
  <path d="m21 11.5-8.6 8.6a5 5 0 0 1-7.1-7.1l8.6-8.6a3.3 3.3 0 0 1 4.7 4.7l-8.6 8.6a1.7 1.7 0 0 1-2.4-2.4l8-8" />,
);
export const MicIcon = strokeIcon(
  <>
    <rect x="9" y="3" width="6" height="11" rx="3" />
    <path d="M5 11a7 7 0 0 0 14 0M12 18v3" />
  </>,
);
export const ScreenshotIcon = strokeIcon(
  <>
    <path d="M3 7V5a2 2 0 0 1 2-2h2M17 3h2a2 2 0 0 1 2 2v2M21 17v2a2 2 0 0 1-2 2h-2M7 21H5a2 2 0 0 1-2-2v-2" />
    <rect x="8" y="8" width="8" height="8" rx="1.5" />
  </>,
);
export const DownloadIcon = strokeIcon(<path d="M12 4v11M7 10l5 5 5-5M4 20h16" />);
export const CopyIcon = strokeIcon(
  <>
    <rect x="9" y="9" width="12" height="12" rx="2" />
    <path d="M15 9V5a2 2 0 0 0-2-2H5a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h4" />
  </>,
);
export const PlayIcon = strokeIcon(
  <>
    <path d="M7 4v16l13-8Z" />
    <path d="M7 4v16l13-8Z" {...faint(0.2)} />
  </>,
);
export const StopIcon = strokeIcon(<rect x="6" y="6" width="12" height="12" rx="2" />);
export const SparkleIcon = strokeIcon(
  <>
    <path d="M10 3c.7 4.3 2.7 6.3 7 7-4.3.7-6.3 2.7-7 7-.7-4.3-2.7-6.3-7-7 4.3-.7 6.3-2.7 7-7Z" />
    <path d="M10 3c.7 4.3 2.7 6.3 7 7-4.3.7-6.3 2.7-7 7-.7-4.3-2.7-6.3-7-7 4.3-.7 6.3-2.7 7-7Z" {...faint(0.15)} />
    <path d="M18.5 15c.3 1.6 1 2.2 2.5 2.5-1.5.3-2.2 1-2.5 2.5-.3-1.5-1-2.2-2.5-2.5 1.5-.3 2.2-.9 2.5-2.5Z" />
  </>,
);
export const UploadIcon = strokeIcon(<path d="M12 15V4M7 9l5-5 5 5M4 15v3a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-3" />, 2);
