// The file tree's icons: folders, files and the badge of each file type.
import { strokeIcon, type IconComponent, type IconProps } from './stroke-icon';

function badgeIcon(color: string, label: string, labelColor: string, labelSize: number): IconComponent {
  return function BadgeIcon({ size = 16, className }: IconProps) {
    return (
      <svg width={size} height={size} viewBox="0 0 24 24" className={className} style={{ flexShrink: 0 }} aria-hidden="true">
        <rect x="3" y="3" width="18" height="18" rx="3" fill={color} />
        <text x="12" y="16" textAnchor="middle" fontSize={labelSize} fontWeight="bold" fill={labelColor} fontFamily="sans-serif">
          {label}
        </text>
      </svg>
    );
  };
}

export const FolderIcon = strokeIcon(<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2Z" />);
export const FolderOpenIcon = strokeIcon(
  <path d="M3 17V7a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v1M3 17l2.5-6A2 2 0 0 1 7.4 10H21l-2.6 7.2a2 2 0 0 1-1.9 1.3H5a2 2 0 0 1-2-1.5Z" />,
);
export const FileIcon = strokeIcon(
  <>
    <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8Z" />
    <path d="M14 3v5h5" />
  </>,
);
export const TsIcon = badgeIcon('#3178c6', 'TS', '#fff', 9);
export const TsxIcon = badgeIcon('#3178c6', 'TSX', '#fff', 8);
export const JsIcon = badgeIcon('#f7df1e', 'JS', '#000', 9);
export const JsonIcon = badgeIcon('#cbcb41', '{}', '#000', 8);
export const CssIcon = badgeIcon('#1572b6', 'CSS', '#fff', 8);
export const HtmlIcon = badgeIcon('#e34c26', 'HTML', '#fff', 8);
export const MdIcon = badgeIcon('#519aba', 'MD', '#fff', 8);
export const SvgIcon = badgeIcon('#ffb13b', 'SVG', '#000', 7);


// The file-tree icon for a file name, by the text after its last dot (a name without one is
// taken whole, so a file named "ts" gets the TS badge).
export function getFileTypeIcon(name: string): IconComponent {
  switch (name.slice(name.lastIndexOf('.') + 1).toLowerCase()) {
    case 'tsx':
      return TsxIcon;
    case 'ts':
      return TsIcon;
    case 'jsx':
    case 'js':
      return JsIcon;
    case 'json':
      return JsonIcon;
    case 'css':
    case 'scss':
    case 'sass':
      return CssIcon;
    case 'html':
      return HtmlIcon;
    case 'md':
      return MdIcon;
    case 'svg':
    case 'xml':
      return SvgIcon;
    default:
      return FileIcon;
  }
}
