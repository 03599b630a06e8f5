// The layer list, front-most first, with reorder by drag and the row buttons.
import { memo, useCallback, useMemo, useRef, useState, type DragEvent } from 'react';
import { LayersIcon, CopyIcon } from '../icons/Icons';
import { EyeIcon, EyeOffIcon, TextIcon, TrashIcon } from './canvas-icons';
import { panelOrder } from './layers';
import type { CanvasLayer } from './types';
import './side-panel.css';
import './layer-panel.css';

export interface LayerRowHandlers {
  onSelect: (id: string) => void;
  onToggle: (id: string) => void;
  onDuplicate: (id: string) => void;
  onDelete: (id: string) => void;
  onReorder: (from: number, to: number) => void;
}

const layerName = (layer: CanvasLayer): string =>
  layer.type === 'image' ? '图像图层' : layer.text || '文字图层';

interface RowProps {
  layer: CanvasLayer;
  index: number;
  selected: boolean;
  dragOver: boolean;
  handlers: LayerRowHandlers;
  drag: RowDrag;
}

interface RowDrag {
  start: (index: number) => void;
  over: (index: number) => void;
  drop: (index: number) => void;
  end: () => void;
}

const LayerRow = memo(function LayerRow({ layer, index, selected, dragOver, handlers, drag }: RowProps) {
  const classes = ['canvas-layer-row'];
  if (!layer.visible) classes.push('canvas-layer-row--hidden');
  if (selected) classes.push('canvas-layer-row--selected');
  if (dragOver) classes.push('canvas-layer-row--drag-over');
  const stop = (run: (id: string) => void) => (e: { stopPropagation: () => void }) => {
    e.stopPropagation();
    run(layer.id);
  };
  return (
    <div
      className={classes.join(' ')}
      data-layer-id={layer.id}
      draggable
      onClick={() => handlers.onSelect(layer.id)}
      onDragStart={(e: DragEvent) => {
        e.dataTransfer.effectAllowed = 'move';
        e.dataTransfer.setData('text/plain', layer.id);
        drag.start(index);
      }}
      onDragOver={(e: DragEvent) => {
        e.preventDefault();
        drag.over(index);
      }}
      onDrop={(e: DragEvent) => {
        e.preventDefault();
        drag.drop(index);
      }}
      onDragEnd={drag.end}
    >
      <div className="canvas-layer-row__thumb">
        {layer.type === 'image' && layer.url ? <img src={layer.url} alt="" draggable={false} /> : <TextIcon size={18} />}
      </div>
      <div className="canvas-layer-row__info">
        <div className="canvas-layer-row__name">{layerName(layer)}</div>
        <div className="canvas-layer-row__size">
          {Math.round(layer.width)} × {Math.round(layer.height)}
        </div>
      </div>
      <div className="canvas-layer-row__actions">
        <button type="button" title={layer.visible ? '隐藏' : '显示'} aria-label={layer.visible ? '隐藏' : '显示'} onClick={stop(handlers.onToggle)}>
          {layer.visible ? <EyeIcon size={14} /> : <EyeOffIcon size={14} />}
        </button>
        <button type="button" title="复制图层" aria-label="复制图层" onClick={stop(handlers.onDuplicate)}>
          <CopyIcon size={14} />
        </button>
        <button type="button" title="删除图层" aria-label="删除图层" onClick={stop(handlers.onDelete)}>
          <TrashIcon size={14} />
        </button>
      </div>
    </div>
  );
});

interface LayerPanelProps {
  layers: CanvasLayer[];
  selectedId: string | null;
  handlers: LayerRowHandlers;
}

export function LayerPanel({ layers, selectedId, handlers }: LayerPanelProps) {
  const [over, setOver] = useState<number | null>(null);
  const fromRef = useRef<number | null>(null);
  const onReorder = handlers.onReorder;
  const end = useCallback(() => {
    fromRef.current = null;
    setOver(null);
  }, []);
  const drag = useMemo<RowDrag>(
    () => ({
      start: (index) => {
        fromRef.current = index;
      },
      over: (index) => setOver(fromRef.current === null || fromRef.current === index ? null : index),
      drop: (index) => {
        const from = fromRef.current;
        end();
        if (from !== null) onReorder(from, index);
      },
      end,
    }),
    [end, onReorder],
  );
  const rows = panelOrder(layers);
  return (
    <aside className="canvas-panel canvas-panel--right">
      <div className="canvas-panel__header">
        <LayersIcon size={16} />
        <span>图层</span>
        <span className="canvas-panel__count">{layers.length}</span>
      </div>
      {rows.length === 0 ? (
        <div className="canvas-layers-empty">
          <LayersIcon size={32} />
          <p>暂无图层</p>
          <p className="canvas-layers-empty__hint">在左侧生成图片或添加文字</p>
        </div>
      ) : (
        <div className="canvas-layer-list">
          {rows.map((layer, index) => (
            <LayerRow
              key={layer.id}
              layer={layer}
              index={index}
              selected={layer.id === selectedId}
              dragOver={over === index}
              handlers={handlers}
              drag={drag}
            />
          ))}
        </div>
      )}
    </aside>
  );
}
