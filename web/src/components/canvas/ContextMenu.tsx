// The layer menu at the pointer; any press elsewhere closes it.
import { useRef } from 'react';
import { usePressOutside } from '../../lib/use-press-outside';
import './context-menu.css';

export interface ContextMenuState {
  x: number;
  y: number;
  layerId: string;
}

export type MenuAction = 'duplicate' | 'front' | 'back' | 'delete';

const ITEMS: readonly { action: MenuAction; label: string }[] = [
  { action: 'duplicate', label: '复制图层' },
  { action: 'front', label: '置于顶层' },
  { action: 'back', label: '置于底层' },
  { action: 'delete', label: '删除图层' },
];

interface ContextMenuProps {
  menu: ContextMenuState;
  onAction: (action: MenuAction, layerId: string) => void;
  onClose: () => void;
}

export function ContextMenu({ menu, onAction, onClose }: ContextMenuProps) {
  const rootRef = useRef<HTMLDivElement>(null);
  usePressOutside(rootRef, true, onClose);
  return (
    <div className="canvas-context-menu" ref={rootRef} style={{ left: menu.x, top: menu.y }} role="menu">
      {ITEMS.map(({ action, label }) => (
        <button
          key={action}
          type="button"
          role="menuitem"
          className={`canvas-context-menu__item${action === 'delete' ? ' canvas-context-menu__item--danger' : ''}`}
          onClick={() => {
            onAction(action, menu.layerId);
            onClose();
          }}
        >
          {label}
        </button>
      ))}
    </div>
  );
}
