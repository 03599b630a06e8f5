// The pannable, zoomable surface: the grid, the visible layers, the mask overlay of an open
// inpaint edit and the selection frame.
import type { PointerEvent, RefObject } from 'react';
import { LayerView, SelectionFrame, boxStyle, type LayerHandlers } from './LayerView';
import { GRID_SIZE, type CanvasLayer, type HandleDir, type View } from './types';
import './stage.css';

export interface MaskOverlay {
  layer: CanvasLayer;
  mask: HTMLCanvasElement;
  canvasRef: RefObject<HTMLCanvasElement>;
  onPointerDown: (event: PointerEvent<HTMLCanvasElement>) => void;
}

interface CanvasStageProps {
  view: View;
  layers: CanvasLayer[];
  editingTextId: string | null;
  handlers: LayerHandlers;
  overlay: MaskOverlay | null;
  selected: CanvasLayer | null;
  withHandles: boolean;
  onHandleDown: (event: PointerEvent, handle: HandleDir) => void;
}

export function CanvasStage({ view, layers, editingTextId, handlers, overlay, selected, withHandles, onHandleDown }: CanvasStageProps) {
  const grid = GRID_SIZE * view.zoom;
  return (
    <>
      <div
        className="canvas-grid"
        style={{ backgroundSize: `${grid}px ${grid}px`, backgroundPosition: `${view.panX}px ${view.panY}px` }}
      />
      <div className="canvas-content" style={{ transform: `translate(${view.panX}px, ${view.panY}px) scale(${view.zoom})` }}>
        <div className="canvas-layers">
          {layers.map(
            (layer) =>
              layer.visible && (
                <LayerView key={layer.id} layer={layer} editingText={editingTextId === layer.id} handlers={handlers} />
              ),
          )}
          {overlay && (
            <canvas
              key={overlay.layer.id}
              ref={overlay.canvasRef}
              className="canvas-overlay"
              width={overlay.mask.width}
              height={overlay.mask.height}
              style={{ ...boxStyle(overlay.layer), zIndex: overlay.layer.zIndex + 1 }}
              onPointerDown={overlay.onPointerDown}
            />
          )}
        </div>
        {selected && <SelectionFrame box={selected} zoom={view.zoom} withHandles={withHandles} onHandleDown={onHandleDown} />}
      </div>
    </>
  );
}
