// The free canvas: layers of images and texts on a pannable, zoomable surface, with generation,
// inpainting, outpainting and export. Geometry lives in the pure modules beside this file.
import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent, type PointerEvent } from 'react';
import { API_BASE_URL } from '../../lib/addresses';
import { saveBlob } from '../../lib/download';
import { NO_MODEL, NO_PROMPT, textOf, UNKNOWN_FAILURE } from '../../lib/failure-text';
import { useImageModels } from '../../lib/image-models';
import { useLiveState } from '../../lib/use-live-state';
import { useWindowDrag } from '../../lib/use-window-drag';
import { ErrorBanner } from '../ui/ErrorBanner';
import { ExpandIcon, WandIcon } from './canvas-icons';
import { CanvasToolbar } from './CanvasToolbar';
import { ContextMenu, type ContextMenuState, type MenuAction } from './ContextMenu';
import { EditPanel } from './EditPanel';
import { exportFileName, exportPlan } from './export-plan';
import { GeneratePanel } from './GeneratePanel';
import { LayerPanel, type LayerRowHandlers } from './LayerPanel';
import { LayerView, SelectionFrame, boxStyle, type LayerHandlers } from './LayerView';
import {
  bringToFront,
  duplicateOf,
  imageLayer,
  reorder,
  sendToBack,
  textLayer,
  updateLayer,
} from './layers';
import { maskSize, outpaintedBox, outpaintPlan } from './outpaint';
import { computeResize } from './resize';
import { postImageRequest } from './service';
import {
  createSurface,
  inpaintMask,
  loadImage,
  outpaintMask,
  outpaintSource,
  paintStroke,
  renderExport,
} from './surfaces';
import {
  DEFAULT_EDIT_MODEL,
  GRID_SIZE,
  type CanvasLayer,
  type EditMode,
  type HandleDir,
  type OutpaintDirection,
  type Tool,
} from './types';
import { useView } from './use-view';
import { screenToWorld, setZoomAtCenter, wheelFactor, zoomAt, zoomFit } from './viewport';

export type { CanvasLayer, CanvasState, ImageModel } from './types';

export interface FreeCanvasProps {
  apiBase?: string;
  defaultModel?: string;
  editModel?: string;
  className?: string;
  initialLayers?: CanvasLayer[];
}

const NOT_PAINTED = '请先涂抹重绘区域';
const NO_INPAINT_PROMPT = '请输入重绘提示词';
const DEFAULT_OUTPAINT_PROMPT = '自然扩展图像内容';
const MASK_COLOUR = '#ffffff';
const OVERLAY_COLOUR = 'rgba(255, 59, 92, 0.55)';
const KEY_ZOOM_STEP = 1.2;

// The edit open on one layer; an inpaint edit carries its mask buffer.
interface OpenEdit {
  mode: Exclude<EditMode, 'none'>;
  layerId: string;
  mask: HTMLCanvasElement | null;
}

const NO_LAYERS: CanvasLayer[] = [];

const isTextTarget = (target: EventTarget | null): boolean =>
  target instanceof HTMLElement &&
  (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable);

export function FreeCanvas({
  apiBase = API_BASE_URL,
  defaultModel,
  editModel = DEFAULT_EDIT_MODEL,
  className,
  initialLayers = NO_LAYERS,
}: FreeCanvasProps) {
  // Handlers read these at once, not the values of the render that installed them.
  const [layers, layersRef, setLayers] = useLiveState<CanvasLayer[]>(initialLayers);
  const [selectedId, selectedRef, setSelectedId] = useLiveState<string | null>(null);
  const [tool, toolRef, setTool] = useLiveState<Tool>('select');
  const [edit, editRef, setEdit] = useLiveState<OpenEdit | null>(null);
  const { models, loading: modelsLoading, model, setModel } = useImageModels(apiBase, defaultModel);
  const [prompt, setPrompt] = useState('');
  const [size, setSize] = useState('1024x1024');
  const [busy, busyRef, setBusy] = useLiveState(false);
  const [exporting, setExporting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [menu, setMenu] = useState<ContextMenuState | null>(null);
  const [editingTextId, setEditingTextId] = useState<string | null>(null);
  const [inpaintPrompt, setInpaintPrompt] = useState('');
  const [brushSize, setBrushSize] = useState(28);
  const [outpaintPrompt, setOutpaintPrompt] = useState('');
  const [direction, setDirection] = useState<OutpaintDirection>('right');
  const [pressed, setPressed] = useState(false);
  const { view, viewRef, setView } = useView();
  const startDrag = useWindowDrag();

  const viewportRef = useRef<HTMLDivElement>(null);
  const overlayRef = useRef<HTMLCanvasElement | null>(null);
  const lastPointRef = useRef<{ x: number; y: number } | null>(null);
  const paintedRef = useRef(false);

  const endEdit = useCallback(
    (nextTool: Tool = 'select') => {
      setEdit(null);
      overlayRef.current = null;
      lastPointRef.current = null;
      paintedRef.current = false;
      setTool(nextTool);
    },
    [setEdit, setTool],
  );

  // An edit belongs to the layer it began on: selecting another layer ends it.
  const select = useCallback(
    (id: string | null) => {
      const open = editRef.current;
      if (open && open.layerId !== id) endEdit();
      setSelectedId(id);
    },
    [endEdit, editRef, setSelectedId],
  );

  const viewportSize = () => {
    const rect = viewportRef.current?.getBoundingClientRect();
    return { width: rect?.width ?? 0, height: rect?.height ?? 0, left: rect?.left ?? 0, top: rect?.top ?? 0 };
  };
  const viewportCentreWorld = () => {
    const { width, height } = viewportSize();
    return screenToWorld(viewRef.current, width / 2, height / 2);
  };

  const deleteLayer = useCallback(
    (id: string) => {
      setLayers((prev) => prev.filter((l) => l.id !== id));
      // Any open edit ends, and the tool stays as it is.
      if (editRef.current) endEdit(toolRef.current);
      if (selectedRef.current === id) select(null);
    },
    [endEdit, select, setLayers],
  );

  const duplicateLayer = useCallback(
    (id: string) => {
      const copy = duplicateOf(layersRef.current, id);
      if (!copy) return;
      setLayers((prev) => [...prev, copy]);
      select(copy.id);
    },
    [select, setLayers],
  );

  const toggleLayer = useCallback(
    (id: string) => {
      const layer = layersRef.current.find((l) => l.id === id);
      if (!layer) return;
      setLayers((prev) => updateLayer(prev, id, { visible: !layer.visible }));
      if (layer.visible && editRef.current?.layerId === id) endEdit();
    },
    [endEdit, setLayers],
  );

  const openInpaint = useCallback(
    (id: string) => {
      const layer = layersRef.current.find((l) => l.id === id);
      if (!layer || layer.type !== 'image' || !layer.url) return;
      let mask: HTMLCanvasElement;
      try {
        const { width, height } = maskSize(layer);
        mask = createSurface(width, height).canvas;
      } catch (failure) {
        setError(textOf(failure, UNKNOWN_FAILURE));
        return;
      }
      select(id);
      lastPointRef.current = null;
      paintedRef.current = false;
      setEdit({ mode: 'inpaint', layerId: id, mask });
      setTool('brush');
    },
    [select, setEdit],
  );

  const openOutpaint = useCallback(
    (id: string) => {
      select(id);
      setEdit({ mode: 'outpaint', layerId: id, mask: null });
    },
    [select, setEdit],
  );

  const addTextLayer = () => {
    const centre = viewportCentreWorld();
    const layer = textLayer(layersRef.current, centre.x, centre.y);
    setLayers((prev) => [...prev, layer]);
    select(layer.id);
    setEditingTextId(layer.id);
  };

  const chooseTool = (next: Tool) => {
    if (next === 'text') {
      if (editRef.current) endEdit();
      addTextLayer();
      setTool('select');
      return;
    }
    if (editRef.current && next !== 'brush') endEdit(next);
    else setTool(next);
  };

  // Pointer handling: pan, move and resize.
  const startPan = useCallback(
    (event: PointerEvent) => {
      const start = { x: event.clientX, y: event.clientY, view: viewRef.current };
      setPressed(true);
      startDrag({
        move: (e) =>
          setView({ ...start.view, panX: start.view.panX + e.clientX - start.x, panY: start.view.panY + e.clientY - start.y }),
        end: () => setPressed(false),
      });
    },
    [setView, startDrag, viewRef],
  );

  const onViewportPointerDown = (event: PointerEvent) => {
    if (event.button === 2 || editRef.current?.mode === 'inpaint') return;
    select(null);
    if (tool === 'select' || tool === 'pan' || tool === 'eraser') startPan(event);
  };

  const layerHandlers = useMemo<LayerHandlers>(
    () => ({
      onPointerDown: (event, id) => {
        if (event.button === 2) return;
        if (editRef.current?.mode === 'inpaint') {
          event.stopPropagation();
          return;
        }
        const current = toolRef.current;
        if (current === 'pan') {
          event.stopPropagation();
          startPan(event);
          return;
        }
        select(id);
        if (current === 'eraser') {
          event.stopPropagation();
          startPan(event);
          return;
        }
        event.stopPropagation();
        if (current === 'brush') return;
        const layer = layersRef.current.find((l) => l.id === id);
        if (!layer) return;
        const start = { x: event.clientX, y: event.clientY, zoom: viewRef.current.zoom };
        startDrag({
          move: (e) =>
            setLayers((prev) =>
              updateLayer(prev, id, {
                x: layer.x + (e.clientX - start.x) / start.zoom,
                y: layer.y + (e.clientY - start.y) / start.zoom,
              }),
            ),
        });
      },
      onDoubleClick: (id) => {
        const layer = layersRef.current.find((l) => l.id === id);
        if (!layer) return;
        if (layer.type === 'text') setEditingTextId(id);
        else if (layer.url) openInpaint(id);
      },
      onContextMenu: (event, id) => {
        event.preventDefault();
        event.stopPropagation();
        select(id);
        setMenu({ x: event.clientX, y: event.clientY, layerId: id });
      },
      onTextDone: (id, value) => {
        setEditingTextId(null);
        if (value !== null) setLayers((prev) => updateLayer(prev, id, { text: value }));
      },
    }),
    [openInpaint, select, setLayers, startDrag, startPan, viewRef],
  );

  const onHandleDown = (event: PointerEvent, handle: HandleDir) => {
    if (event.button === 2) return;
    event.stopPropagation();
    const layer = layersRef.current.find((l) => l.id === selectedRef.current);
    if (!layer) return;
    const start = { x: event.clientX, y: event.clientY, zoom: viewRef.current.zoom };
    const aspect = layer.type === 'image' ? layer.height / layer.width : undefined;
    startDrag({
      move: (e) =>
        setLayers((prev) =>
          updateLayer(
            prev,
            layer.id,
            computeResize(handle, layer, (e.clientX - start.x) / start.zoom, (e.clientY - start.y) / start.zoom, aspect),
          ),
        ),
    });
  };

  // Wheel zoom about the pointer; the listener is not passive, so the page does not scroll.
  useEffect(() => {
    const element = viewportRef.current;
    if (!element) return undefined;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const rect = element.getBoundingClientRect();
      setView(zoomAt(viewRef.current, event.clientX - rect.left, event.clientY - rect.top, wheelFactor(event.deltaY)));
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [setView, viewRef]);

  const zoomCentre = useCallback(
    (zoom: number) => {
      const { width, height } = viewportSize();
      setView(setZoomAtCenter(viewRef.current, width, height, zoom));
    },
    [setView, viewRef],
  );
  const fit = () => {
    const { width, height } = viewportSize();
    setView(zoomFit(layersRef.current.filter((l) => l.visible), width, height));
  };

  // Keyboard on the whole window while the view is shown.
  const keyRef = useRef<(event: KeyboardEvent) => void>(() => undefined);
  keyRef.current = (event: KeyboardEvent) => {
    if (isTextTarget(event.target)) {
      if (event.key === 'Escape') (event.target as HTMLElement).blur();
      return;
    }
    if (event.key === 'Escape') {
      if (editRef.current) endEdit();
      else select(null);
      setMenu(null);
    } else if (event.key === 'Delete' || event.key === 'Backspace') {
      if (selectedRef.current) deleteLayer(selectedRef.current);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'd') {
      event.preventDefault();
      if (selectedRef.current) duplicateLayer(selectedRef.current);
    } else if (event.key === '0') zoomCentre(1);
    else if (event.key === '=' || event.key === '+') zoomCentre(viewRef.current.zoom * KEY_ZOOM_STEP);
    else if (event.key === '-') zoomCentre(viewRef.current.zoom / KEY_ZOOM_STEP);
  };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => keyRef.current(event);
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Runs one service request under the shared busy flag; failures go to the error box.
  const runRequest = async (work: () => Promise<void>) => {
    if (busyRef.current) return;
    setBusy(true);
    setError(null);
    try {
      await work();
    } catch (failure) {
      setError(textOf(failure, UNKNOWN_FAILURE));
    } finally {
      setBusy(false);
    }
  };

  const generate = () => {
    if (!prompt.trim()) return setError(NO_PROMPT);
    if (!model) return setError(NO_MODEL);
    void runRequest(async () => {
      const url = await postImageRequest(apiBase, '/api/image/generate', { prompt: prompt.trim(), model, size, count: 1 });
      await loadImage(url);
      const centre = viewportCentreWorld();
      const layer = imageLayer(layersRef.current, url, size, centre.x, centre.y);
      setLayers((prev) => [...prev, layer]);
      select(layer.id);
    });
  };

  // The selected layer of the open edit, if it still holds an image.
  const editTarget = (): CanvasLayer | null => {
    const open = editRef.current;
    const layer = layersRef.current.find((l) => l.id === selectedRef.current);
    return open && layer && layer.id === open.layerId && layer.url ? layer : null;
  };

  // The returned image replaces the layer's only once it loads; the edit then ends.
  const finishEdit = async (layerId: string, url: string, box?: Partial<CanvasLayer>) => {
    await loadImage(url);
    setLayers((prev) => updateLayer(prev, layerId, { ...box, url }));
    if (editRef.current?.layerId === layerId) endEdit();
  };

  const applyInpaint = () => {
    const layer = editTarget();
    const mask = editRef.current?.mask;
    if (!layer || !mask) return;
    if (!paintedRef.current) return setError(NOT_PAINTED);
    if (!inpaintPrompt.trim()) return setError(NO_INPAINT_PROMPT);
    void runRequest(async () => {
      const maskUrl = inpaintMask(mask);
      const url = await postImageRequest(apiBase, '/api/image/edit', {
        prompt: inpaintPrompt.trim(),
        imageUrl: layer.url,
        maskUrl,
        model: editModel,
      });
      await finishEdit(layer.id, url);
    });
  };

  const applyOutpaint = () => {
    const layer = editTarget();
    if (!layer?.url) return;
    const source = layer.url;
    void runRequest(async () => {
      const image = await loadImage(source);
      const plan = outpaintPlan(
        image.naturalWidth || Math.round(layer.width),
        image.naturalHeight || Math.round(layer.height),
        direction,
      );
      const url = await postImageRequest(apiBase, '/api/image/edit', {
        prompt: outpaintPrompt.trim() || DEFAULT_OUTPAINT_PROMPT,
        imageUrl: outpaintSource(image, plan),
        maskUrl: outpaintMask(plan),
        model: editModel,
      });
      await finishEdit(layer.id, url, outpaintedBox(layer, plan));
    });
  };

  const clearMask = () => {
    const mask = editRef.current?.mask;
    mask?.getContext('2d')?.clearRect(0, 0, mask.width, mask.height);
    const overlay = overlayRef.current;
    overlay?.getContext('2d')?.clearRect(0, 0, overlay.width, overlay.height);
    lastPointRef.current = null;
    paintedRef.current = false;
  };

  // Painting the mask: the overlay captures the pointer and strokes follow it on the whole window.
  const paintAt = (clientX: number, clientY: number) => {
    const open = editRef.current;
    const layer = layersRef.current.find((l) => l.id === open?.layerId);
    const maskCtx = open?.mask?.getContext('2d');
    const overlayCtx = overlayRef.current?.getContext('2d');
    if (!layer || !maskCtx) return;
    const { left, top } = viewportSize();
    const world = screenToWorld(viewRef.current, clientX - left, clientY - top);
    const point = { x: world.x - layer.x, y: world.y - layer.y };
    paintStroke(maskCtx, MASK_COLOUR, brushSize, lastPointRef.current, point);
    if (overlayCtx) paintStroke(overlayCtx, OVERLAY_COLOUR, brushSize, lastPointRef.current, point);
    lastPointRef.current = point;
    paintedRef.current = true;
  };
  const onOverlayPointerDown = (event: PointerEvent<HTMLCanvasElement>) => {
    if (event.button !== 0) return;
    event.stopPropagation();
    const target = event.currentTarget;
    const pointerId = event.pointerId;
    target.setPointerCapture(pointerId);
    lastPointRef.current = null;
    paintAt(event.clientX, event.clientY);
    startDrag({
      move: (e) => paintAt(e.clientX, e.clientY),
      end: () => {
        lastPointRef.current = null;
        if (target.hasPointerCapture(pointerId)) target.releasePointerCapture(pointerId);
      },
    });
  };

  const exportPng = async () => {
    const plan = exportPlan(layersRef.current);
    setError(null);
    if ('error' in plan) return setError(plan.error);
    setExporting(true);
    try {
      saveBlob(await renderExport(plan), exportFileName(Date.now()));
    } catch (failure) {
      setError(textOf(failure, UNKNOWN_FAILURE));
    } finally {
      setExporting(false);
    }
  };

  const rowHandlers = useMemo<LayerRowHandlers>(
    () => ({
      onSelect: (id) => select(id),
      onToggle: toggleLayer,
      onDuplicate: duplicateLayer,
      onDelete: deleteLayer,
      onReorder: (from, to) => setLayers((prev) => reorder(prev, from, to)),
    }),
    [deleteLayer, duplicateLayer, select, setLayers, toggleLayer],
  );

  const onMenuAction = useCallback(
    (action: MenuAction, id: string) => {
      if (action === 'duplicate') duplicateLayer(id);
      else if (action === 'delete') deleteLayer(id);
      else setLayers((prev) => (action === 'front' ? bringToFront(prev, id) : sendToBack(prev, id)));
    },
    [deleteLayer, duplicateLayer, setLayers],
  );
  const closeMenu = useCallback(() => setMenu(null), []);

  const selected = layers.find((l) => l.id === selectedId) ?? null;
  const shownSelected = selected?.visible ? selected : null;
  const inpainting = edit?.mode === 'inpaint';
  const editLayer = edit && selected?.id === edit.layerId ? selected : null;
  const mode = tool === 'brush' && inpainting ? '重绘模式' : tool === 'pan' ? '平移模式' : '选择模式';
  const grid = GRID_SIZE * view.zoom;
  const viewportClasses = ['canvas-viewport', `canvas-viewport--${tool}`];
  if (inpainting) viewportClasses.push('canvas-viewport--inpaint');
  if (pressed) viewportClasses.push('canvas-viewport--pressed');

  return (
    <div className={`canvas-root${className ? ` ${className}` : ''}`}>
      <CanvasToolbar
        tool={tool}
        exporting={exporting}
        onTool={chooseTool}
        onFit={fit}
        onActualSize={() => zoomCentre(1)}
        onExport={() => void exportPng()}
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
          busy={busy}
          onGenerate={generate}
        />
        <div
          ref={viewportRef}
          className={viewportClasses.join(' ')}
          onPointerDown={onViewportPointerDown}
          onContextMenu={(e: MouseEvent) => e.preventDefault()}
        >
          <div
            className="canvas-grid"
            style={{ backgroundSize: `${grid}px ${grid}px`, backgroundPosition: `${view.panX}px ${view.panY}px` }}
          />
          <div
            className="canvas-content"
            style={{ transform: `translate(${view.panX}px, ${view.panY}px) scale(${view.zoom})` }}
          >
            <div className="canvas-layers">
              {layers.map(
                (layer) =>
                  layer.visible && (
                    <LayerView key={layer.id} layer={layer} editingText={editingTextId === layer.id} handlers={layerHandlers} />
                  ),
              )}
              {inpainting && editLayer && edit.mask && (
                <canvas
                  key={edit.layerId}
                  ref={(element) => {
                    overlayRef.current = element;
                  }}
                  className="canvas-overlay"
                  width={edit.mask.width}
                  height={edit.mask.height}
                  style={{ ...boxStyle(editLayer), zIndex: editLayer.zIndex + 1 }}
                  onPointerDown={onOverlayPointerDown}
                />
              )}
            </div>
            {shownSelected && (
              <SelectionFrame
                box={shownSelected}
                zoom={view.zoom}
                withHandles={!inpainting && tool !== 'pan'}
                onHandleDown={onHandleDown}
              />
            )}
          </div>
          {selected?.type === 'image' && selected.visible && !edit && (
            <div className="canvas-edit-entry" onPointerDown={(e) => e.stopPropagation()}>
              <button type="button" title="局部重绘" disabled={!selected.url} onClick={() => openInpaint(selected.id)}>
                <WandIcon size={14} />
                局部重绘
              </button>
              <button type="button" title="扩图" disabled={!selected.url} onClick={() => openOutpaint(selected.id)}>
                <ExpandIcon size={14} />
                扩图
              </button>
            </div>
          )}
          {edit && editLayer && (
            <EditPanel
              mode={edit.mode}
              busy={busy}
              inpaintPrompt={inpaintPrompt}
              onInpaintPrompt={setInpaintPrompt}
              brushSize={brushSize}
              onBrushSize={setBrushSize}
              onClearMask={clearMask}
              outpaintPrompt={outpaintPrompt}
              onOutpaintPrompt={setOutpaintPrompt}
              direction={direction}
              onDirection={setDirection}
              onApply={edit.mode === 'inpaint' ? applyInpaint : applyOutpaint}
              onClose={() => endEdit()}
            />
          )}
          <div className="canvas-status" onPointerDown={(e) => e.stopPropagation()}>
            <span className="canvas-status__zoom">{Math.round(view.zoom * 100)}%</span>
            <span className="canvas-status__sep" />
            <span>{mode}</span>
            <span className="canvas-status__sep" />
            <span>{layers.length} 图层</span>
          </div>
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
