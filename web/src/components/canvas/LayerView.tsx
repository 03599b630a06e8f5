// One layer on the canvas, and the selection frame with its handles. Layer views are memoised
// and get only stable handlers, so a change to one layer redraws that layer alone.
import { memo, useEffect, useRef, type KeyboardEvent, type MouseEvent, type PointerEvent } from 'react';
import { EMPTY_TEXT } from './layers';
import { HANDLES, type Box, type CanvasLayer, type HandleDir } from './types';
import './stage.css';

export interface LayerHandlers {
  onPointerDown: (event: PointerEvent, id: string) => void;
  onDoubleClick: (id: string) => void;
  onContextMenu: (event: MouseEvent, id: string) => void;
  // The edited text, or null when the edit was cancelled.
  onTextDone: (id: string, value: string | null) => void;
}

export const boxStyle = (box: Box) => ({
  left: box.x,
  top: box.y,
  width: box.width,
  height: box.height,
});

function TextInput({ layer, onDone }: { layer: CanvasLayer; onDone: LayerHandlers['onTextDone'] }) {
  const inputRef = useRef<HTMLInputElement>(null);
  const doneRef = useRef(false);
  useEffect(() => {
    inputRef.current?.focus();
    inputRef.current?.select();
  }, []);
  const finish = (value: string | null) => {
    if (doneRef.current) return;
    doneRef.current = true;
    onDone(layer.id, value);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') finish(event.currentTarget.value.trim() ? event.currentTarget.value : EMPTY_TEXT);
    else if (event.key === 'Escape') {
      // Cancels without storing; the window-wide Escape handling must not blur (and so store) it.
      event.stopPropagation();
      finish(null);
    }
  };
  return (
    <input
      ref={inputRef}
      className="canvas-layer__input"
      defaultValue={layer.text ?? ''}
      onKeyDown={onKeyDown}
      onBlur={(e) => finish(e.currentTarget.value.trim() ? e.currentTarget.value : EMPTY_TEXT)}
      onPointerDown={(e) => e.stopPropagation()}
    />
  );
}

interface LayerViewProps {
  layer: CanvasLayer;
  editingText: boolean;
  handlers: LayerHandlers;
}

export const LayerView = memo(function LayerView({ layer, editingText, handlers }: LayerViewProps) {
  return (
    <div
      className={`canvas-layer canvas-layer--${layer.type}`}
      data-layer-id={layer.id}
      style={{
        ...boxStyle(layer),
        opacity: layer.opacity,
        zIndex: layer.zIndex,
        transform: layer.rotation ? `rotate(${layer.rotation}deg)` : undefined,
      }}
      onPointerDown={(e) => handlers.onPointerDown(e, layer.id)}
      onDoubleClick={() => handlers.onDoubleClick(layer.id)}
      onContextMenu={(e) => handlers.onContextMenu(e, layer.id)}
    >
      {layer.type === 'image' ? (
        layer.url && <img className="canvas-layer__image" src={layer.url} alt="" draggable={false} />
      ) : editingText ? (
        <TextInput layer={layer} onDone={handlers.onTextDone} />
      ) : (
        <span className="canvas-layer__text">{layer.text}</span>
      )}
    </div>
  );
});

interface SelectionFrameProps {
  box: Box;
  zoom: number;
  withHandles: boolean;
  onHandleDown: (event: PointerEvent, handle: HandleDir) => void;
}

const handleOffset = (dir: HandleDir, start: 'w' | 'n', end: 'e' | 's', size: number): string =>
  dir.includes(start) ? '0px' : dir.includes(end) ? `calc(100% - ${size}px)` : `calc(50% - ${size / 2}px)`;

// Outline and handles keep their screen size at every zoom. The frame's own box takes in the
// handles, which reach half their size beyond the layer: WebKitGTK's compositing path repaints a
// removed frame only within its box and outline, and left the handles' outer halves on screen.
export function SelectionFrame({ box, zoom, withHandles, onHandleDown }: SelectionFrameProps) {
  const line = 1.5 / zoom;
  const size = 11 / zoom;
  const pad = size / 2;
  return (
    <div
      className="canvas-selection"
      style={{
        ...boxStyle({ x: box.x - pad, y: box.y - pad, width: box.width + size, height: box.height + size }),
        outlineWidth: line,
        outlineOffset: -pad,
      }}
    >
      {withHandles &&
        HANDLES.map((handle) => (
          <div
            key={handle}
            className={`canvas-handle canvas-handle--${handle}`}
            data-handle={handle}
            style={{
              width: size,
              height: size,
              borderWidth: line,
              left: handleOffset(handle, 'w', 'e', size),
              top: handleOffset(handle, 'n', 's', size),
            }}
            onPointerDown={(e) => onHandleDown(e, handle)}
          />
        ))}
    </div>
  );
}
