// The side bar's file tree rows.
import type { MouseEvent } from 'react';
import { ChevronDownIcon, ChevronRightIcon, FolderIcon, FolderOpenIcon, getFileTypeIcon } from '../icons/Icons';
import type { FileNode } from './file-tree';

interface FileTreeProps {
  nodes: readonly FileNode[];
  expanded: ReadonlySet<string>;
  highlighted: string | null;
  onOpen: (node: FileNode) => void;
  onToggle: (path: string) => void;
  onMenu: (event: MouseEvent, node: FileNode) => void;
  depth?: number;
}

export function FileTree({ nodes, expanded, highlighted, onOpen, onToggle, onMenu, depth = 0 }: FileTreeProps) {
  return (
    <>
      {nodes.map((node) => {
        const open = node.type === 'folder' && expanded.has(node.path);
        const TypeIcon = getFileTypeIcon(node.name);
        return (
          <div key={node.path}>
            <div
              className={`file-tree__row${highlighted === node.path ? ' file-tree__row--active' : ''}`}
              style={{ paddingLeft: depth * 16 + 8 }}
              data-path={node.path}
              onClick={() => (node.type === 'folder' ? onToggle(node.path) : onOpen(node))}
              onContextMenu={(event) => onMenu(event, node)}
            >
              {node.type === 'folder' ? (
                <>
                  {open ? <ChevronDownIcon size={14} /> : <ChevronRightIcon size={14} />}
                  {open ? <FolderOpenIcon size={16} className="file-tree__folder" /> : <FolderIcon size={16} className="file-tree__folder" />}
                </>
              ) : (
                <>
                  <span className="file-tree__gap" />
                  <TypeIcon size={16} />
                </>
              )}
              <span className="file-tree__name">{node.name}</span>
            </div>
            {open && node.children && (
              <FileTree
                nodes={node.children}
                expanded={expanded}
                highlighted={highlighted}
                onOpen={onOpen}
                onToggle={onToggle}
                onMenu={onMenu}
                depth={depth + 1}
              />
            )}
          </div>
        );
      })}
    </>
  );
}
