// The file tree's context menu: a new file or folder in a folder, deleting a file. A choice closes
// it once its own handler has run, and so does a press outside it.
import { useRef } from 'react';
import { usePressOutside } from '../../lib/use-press-outside';
import type { FileNode } from './file-tree';
import './tree-menu.css';

export interface MenuPlace {
  x: number;
  y: number;
  node: FileNode;
}

interface TreeMenuProps {
  menu: MenuPlace;
  onClose: () => void;
  onNew: (parent: string, folder: boolean) => void;
  onDelete: (node: FileNode) => void;
}

export function TreeMenu({ menu, onClose, onNew, onDelete }: TreeMenuProps) {
  const area = useRef<HTMLDivElement>(null);
  usePressOutside(area, true, onClose);
  const { node } = menu;
  return (
    <div className="code-menu" ref={area} style={{ left: menu.x, top: menu.y }} onClick={onClose}>
      {node.type === 'folder' ? (
        <>
          <button type="button" className="code-menu__item" onClick={() => onNew(node.path, false)}>
            新建文件
          </button>
          <button type="button" className="code-menu__item" onClick={() => onNew(node.path, true)}>
            新建文件夹
          </button>
        </>
      ) : (
        <button type="button" className="code-menu__item" onClick={() => onDelete(node)}>
          删除
        </button>
      )}
    </div>
  );
}
