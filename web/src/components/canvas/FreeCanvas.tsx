// The free canvas: layers of images and texts on a pannable, zoomable surface, with generation,
// inpainting, outpainting and export. The document's rules, the pointer intent and the key map are
// pure modules beside this file; the hooks bind them to the viewport, the mask and the service.
import { useCallback, useMemo, useState, type MouseEvent } from 'react';
import { API_BASE_URL } from '../../lib/addresses';
import { useImageModels } from '../../lib/image-models';
import { uid } from '../../lib/uid';
import { useWindowDrag } from '../../lib/use-window-drag';
import { ErrorBanner } from '../ui/ErrorBanner';
import { CanvasStage } from './CanvasStage';
import { CanvasToolbar } from './CanvasToolbar';
import { ContextMenu, type ContextMenuState, type MenuAction } from './ContextMenu';
import { EditEntry } from './EditEntry';
import { EditPanel } from './EditPanel';
import { GeneratePanel } from './GeneratePanel';
import { LayerPanel, type LayerRowHandlers } from './LayerPanel';
import type { LayerHandlers } from './LayerView';
import { textLayer } from './layers';
import { StatusBar } from './StatusBar';
import { DEFAULT_EDIT_MODEL, type CanvasLayer, type OutpaintDirection, type Tool } from './types';
import { useCanvasDocument } from './use-canvas-document';
import { useCanvasJobs } from './use-canvas-jobs';
import { useCanvasKeys } from './use-canvas-keys';
import { useMaskPaint } from './use-mask-paint';
import { useViewportInput } from './use-viewport-input';
import './canvas.css';

export type { CanvasLayer, CanvasState, ImageModel } from './types';

export interface FreeCanvasProps {
  apiBase?: string;
  defaultModel?: string;
  editModel?: string;
  className?: string;
  initialLayers?: CanvasLayer[];
}

const KEY_ZOOM_STEP = 1.2;
const NO_LAYERS: CanvasLayer[] = [];

export function FreeCanvas({
  apiBase = API_BASE_URL,
  defaultModel,
  editModel = DEFAULT_EDIT_MODEL,
  className,
  initialLayers = NO_LAYERS,
}: FreeCanvasProps) {
  const { doc, docRef, dispatch } = useCanvasDocument(initialLayers);
  const { models, loading: modelsLoading, model, setModel } = useImageModels(apiBase, defaultModel);
  const [prompt, setPrompt] = useState('');
  const [size, setSize] = useState('1024x1024');
  const [error, setError] = useState<string | null>(null);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);
  const [inpaintPrompt, setInpaintPrompt] = useState('');
  const [brushSize, setBrushSize] = useState(28);
  const [outpaintPrompt, setOutpaintPrompt] = useState('');
  const [direction, setDirection] = useState<OutpaintDirection>('right');
  const startDrag = useWindowDrag();
  const input = useViewportInput({ docRef, dispatch, startDrag });
  const { viewRef, viewportOrigin, centreWorld, zoomCentre } = input;
  const maskPaint = useMaskPaint({ docRef, dispatch, viewRef, viewportOrigin, startDrag, brushSize, onError: setError });
  const { openInpaint } = maskPaint;
  const jobs = useCanvasJobs({ apiBase, editModel, docRef, dispatch, centreWorld, isPainted: maskPaint.isPainted, setError });

  const duplicate = useCallback((id: string) => dispatch({ type: 'duplicate', id, copyId: uid() }), [dispatch]);
  const remove = useCallback((id: string) => dispatch({ type: 'delete', id }), [dispatch]);

  const chooseTool = (tool: Tool) => {
    if (tool !== 'text') return dispatch({ type: 'choose-tool', tool });
    const centre = centreWorld();
    dispatch({ type: 'choose-tool', tool, layer: textLayer(docRef.current.layers, centre.x, centre.y) });
  };

  const layerHandlers = useMemo<LayerHandlers>(
    () => ({
      onPointerDown: input.onLayerPointerDown,
      onDoubleClick: (id) => {
        const layer = docRef.current.layers.find((l) => l.id === id);
        if (!layer) return;
        if (layer.type === 'text') dispatch({ type: 'edit-text', id });
        else if (layer.url) openInpaint(id);
      },
      onContextMenu: (event, id) => {
        event.preventDefault();
        event.stopPropagation();
        dispatch({ type: 'select', id });
        setMenu({ x: event.clientX, y: event.clientY, layerId: id });
      },
      onTextDone: (id, value) => dispatch({ type: 'text-done', id, value }),
    }),
    [dispatch, docRef, input.onLayerPointerDown, openInpaint],
  );

  const withSelected = (run: (id: string) => void) => () => {
    const id = docRef.current.selectedId;
    if (id) run(id);
  };
  useCanvasKeys({
    escape: () => {
      dispatch({ type: 'escape' });
      setMenu(null);
    },
    delete: withSelected(remove),
    duplicate: withSelected(duplicate),
    'zoom-reset': () => zoomCentre(1),
    'zoom-in': () => zoomCentre(viewRef.current.zoom * KEY_ZOOM_STEP),
    'zoom-out': () => zoomCentre(viewRef.current.zoom / KEY_ZOOM_STEP),
  });

  const rowHandlers = useMemo<LayerRowHandlers>(
    () => ({
      onSelect: (id) => dispatch({ type: 'select', id }),
      onToggle: (id) => dispatch({ type: 'toggle', id }),
      onDuplicate: duplicate,
      onDelete: remove,
      onReorder: (from, to) => dispatch({ type: 'reorder', from, to }),
    }),
    [dispatch, duplicate, remove],
  );

  const onMenuAction = useCallback(
    (action: MenuAction, id: string) => {
      if (action === 'duplicate') duplicate(id);
      else dispatch({ type: action, id });
    },
    [dispatch, duplicate],
  );
  const closeMenu = useCallback(() => setMenu(null), []);

  const { layers, selectedId, edit, tool } = doc;
  const selected = layers.find((l) => l.id === selectedId) ?? null;
  const inpainting = edit?.mode === 'inpaint';
  const editLayer = edit && selected?.id === edit.layerId ? selected : null;
  const viewportClasses = ['canvas-viewport', `canvas-viewport--${tool}`];
  if (inpainting) viewportClasses.push('canvas-viewport--inpaint');
  if (input.pressed) viewportClasses.push('canvas-viewport--pressed');

  return (
    <div className={`canvas-root${className ? ` ${className}` : ''}`}>
      <CanvasToolbar
        tool={tool}
        exporting={jobs.exporting}
        onTool={chooseTool}
        onFit={input.fit}
        onActualSize={() => zoomCentre(1)}
        onExport={jobs.exportPng}
      />
      <div className="canvas-body">
        <GeneratePanel
          prompt={prompt}
          onPrompt={setPrompt}
          models={models}
          modelsLoading={modelsLoading}
          model={model}
          onModel={setModel}
          size={size}
          onSize={setSize}
          busy={jobs.busy}
          onGenerate={() => jobs.generate(prompt, model, size)}
        />
        <div
          ref={input.viewportRef}
          className={viewportClasses.join(' ')}
          onPointerDown={input.onViewportPointerDown}
          onContextMenu={(e: MouseEvent) => e.preventDefault()}
        >
          <CanvasStage
            view={input.view}
            layers={layers}
            editingTextId={doc.editingTextId}
            handlers={layerHandlers}
            overlay={
              inpainting && editLayer && edit.mask
                ? { layer: editLayer, mask: edit.mask, canvasRef: maskPaint.overlayRef, onPointerDown: maskPaint.onOverlayPointerDown }
                : null
            }
            selected={selected?.visible ? selected : null}
            withHandles={!inpainting && tool !== 'pan'}
            onHandleDown={input.onHandleDown}
          />
          {selected?.type === 'image' && selected.visible && !edit && (
            <EditEntry
              enabled={!!selected.url}
              onInpaint={() => openInpaint(selected.id)}
              onOutpaint={() => dispatch({ type: 'open-edit', edit: { mode: 'outpaint', layerId: selected.id, mask: null } })}
            />
          )}
          {edit && editLayer && (
            <EditPanel
              mode={edit.mode}
              busy={jobs.busy}
              inpaintPrompt={inpaintPrompt}
              onInpaintPrompt={setInpaintPrompt}
              brushSize={brushSize}
              onBrushSize={setBrushSize}
              onClearMask={maskPaint.clearMask}
              outpaintPrompt={outpaintPrompt}
              onOutpaintPrompt={setOutpaintPrompt}
              direction={direction}
              onDirection={setDirection}
              onApply={() => (edit.mode === 'inpaint' ? jobs.applyInpaint(inpaintPrompt) : jobs.applyOutpaint(outpaintPrompt, direction))}
              onClose={() => dispatch({ type: 'end-edit' })}
            />
          )}
          <StatusBar zoom={input.view.zoom} tool={tool} inpainting={inpainting} layerCount={layers.length} />
          {error && (
            // Presses on the box neither clear the selection nor start a drag.
            <div className="canvas-error-place" onPointerDown={(e) => e.stopPropagation()}>
              <ErrorBanner name="canvas-error" text={error} onClose={() => setError(null)} />
            </div>
          )}
        </div>
        <LayerPanel layers={layers} selectedId={selectedId} handlers={rowHandlers} />
      </div>
      {menu && <ContextMenu menu={menu} onAction={onMenuAction} onClose={closeMenu} />}
    </div>
  );
}
