// The canvas's work with the web service and the export: generation onto the canvas, inpaint and
// outpaint of the open edit's layer, and the PNG of the visible layers. Service requests share one
// busy flag and end with the view; every failure of one still going goes to the error box.
import { useState } from 'react';
import { saveBlob } from '../../lib/download';
import { NO_MODEL, NO_PROMPT, textOf, UNKNOWN_FAILURE } from '../../lib/failure-text';
import { useNewestRequest } from '../../lib/newest-request';
import { useLiveState } from '../../lib/use-live-state';
import { editTarget } from './canvas-document';
import { exportFileName, exportPlan } from './export-plan';
import { imageLayer } from './layers';
import { outpaintedBox, outpaintPlan } from './outpaint';
import { editImage, generateImage } from './service';
import { inpaintMask, loadImage, outpaintMask, outpaintSource, renderExport } from './surfaces';
import type { Box, OutpaintDirection, Point } from './types';
import type { DocumentDispatch, DocumentRef } from './use-canvas-document';

const NOT_PAINTED = '请先涂抹重绘区域';
const NO_INPAINT_PROMPT = '请输入重绘提示词';
const DEFAULT_OUTPAINT_PROMPT = '自然扩展图像内容';

interface CanvasJobsOptions {
  apiBase: string;
  editModel: string;
  docRef: DocumentRef;
  dispatch: DocumentDispatch;
  centreWorld: () => Point;
  isPainted: () => boolean;
  setError: (text: string | null) => void;
}

export function useCanvasJobs({ apiBase, editModel, docRef, dispatch, centreWorld, isPainted, setError }: CanvasJobsOptions) {
  const [busy, busyRef, setBusy] = useLiveState(false);
  const [exporting, setExporting] = useState(false);
  const request = useNewestRequest();

  // Runs work under a flag shown while it lasts; a failure goes to the error box. Work whose
  // signal was aborted (the view went) changes nothing more.
  const attempt = async (setFlag: (on: boolean) => void, work: () => Promise<void>, signal?: AbortSignal) => {
    setFlag(true);
    try {
      await work();
    } catch (failure) {
      if (!signal?.aborted) setError(textOf(failure, UNKNOWN_FAILURE));
    } finally {
      if (!signal?.aborted) setFlag(false);
    }
  };

  // One service request at a time, aborted when the view goes.
  const run = (work: (signal: AbortSignal) => Promise<void>) => {
    if (busyRef.current) return Promise.resolve();
    setError(null);
    const signal = request.next();
    return attempt(setBusy, () => work(signal), signal);
  };

  const generate = (prompt: string, model: string, size: string) => {
    if (!prompt.trim()) return setError(NO_PROMPT);
    if (!model) return setError(NO_MODEL);
    void run(async (signal) => {
      const url = await generateImage({ prompt: prompt.trim(), model, size }, apiBase, signal);
      await loadImage(url, signal);
      const centre = centreWorld();
      dispatch({ type: 'add', layer: imageLayer(docRef.current.layers, url, size, centre.x, centre.y) });
    });
  };

  // The returned image replaces the layer's only once it loads; the edit then ends.
  const finishEdit = async (signal: AbortSignal, id: string, url: string, box?: Box) => {
    await loadImage(url, signal);
    dispatch({ type: 'edited', id, url, box });
  };

  const applyInpaint = (prompt: string) => {
    const layer = editTarget(docRef.current);
    const mask = docRef.current.edit?.mask;
    if (!layer || !mask) return;
    if (!isPainted()) return setError(NOT_PAINTED);
    if (!prompt.trim()) return setError(NO_INPAINT_PROMPT);
    void run(async (signal) => {
      const maskUrl = inpaintMask(mask);
      const url = await editImage({ prompt: prompt.trim(), imageUrl: layer.url, maskUrl, model: editModel }, apiBase, signal);
      await finishEdit(signal, layer.id, url);
    });
  };

  const applyOutpaint = (prompt: string, direction: OutpaintDirection) => {
    const layer = editTarget(docRef.current);
    if (!layer) return;
    void run(async (signal) => {
      const image = await loadImage(layer.url, signal);
      const plan = outpaintPlan(
        image.naturalWidth || Math.round(layer.width),
        image.naturalHeight || Math.round(layer.height),
        direction,
      );
      const url = await editImage(
        {
          prompt: prompt.trim() || DEFAULT_OUTPAINT_PROMPT,
          imageUrl: outpaintSource(image, plan),
          maskUrl: outpaintMask(plan),
          model: editModel,
        },
        apiBase,
        signal,
      );
      await finishEdit(signal, layer.id, url, outpaintedBox(layer, plan));
    });
  };

  const exportPng = () => {
    const plan = exportPlan(docRef.current.layers);
    setError(null);
    if ('error' in plan) return setError(plan.error);
    void attempt(setExporting, async () => saveBlob(await renderExport(plan), exportFileName(Date.now())));
  };

  return { busy, exporting, generate, applyInpaint, applyOutpaint, exportPng };
}
