// The image models of the web service, shared by the image view and the canvas: the list, its
// loading and the chosen model.
import { useEffect, useState } from 'react';
import { readImageModels, type ImageModel } from './image-reply';
import { getJson } from './service-fetch';
import { useLatest } from './use-latest';

// Installed when the model request fails (and, for the canvas, when the list is empty).
export const FALLBACK_MODELS: readonly ImageModel[] = [
  { id: 'pelkin-flux', name: 'Pelkin Flux', description: '通用高质量图像模型' },
  { id: 'pelkin-pro', name: 'Pelkin Pro', description: '高保真写实模型' },
  { id: 'pelkin-anime', name: 'Pelkin Anime', description: '动漫风格专用' },
];

// The model chosen once a list arrives: the current one if listed, else the preferred one if
// listed, else the first.
export function chooseModel(list: readonly ImageModel[], current: string, preferred: string | undefined): string {
  if (list.some((m) => m.id === current)) return current;
  if (preferred && list.some((m) => m.id === preferred)) return preferred;
  return list[0]?.id ?? '';
}

export interface ImageModels {
  models: ImageModel[];
  loading: boolean;
  model: string;
  setModel: (id: string) => void;
}

// The list from `base` (asked again when it changes, cancelled when the view goes); an empty
// reply installs `emptyListModels` (a view's own choice), any failure `FALLBACK_MODELS`.
export function useImageModels(
  base: string,
  preferred: string | undefined,
  emptyListModels: readonly ImageModel[] = FALLBACK_MODELS,
): ImageModels {
  const [models, setModels] = useState<ImageModel[]>([]);
  const [loading, setLoading] = useState(true);
  const [model, setModel] = useState(preferred ?? '');
  const latest = useLatest({ preferred, emptyListModels });

  useEffect(() => {
    const controller = new AbortController();
    const install = (list: readonly ImageModel[]) => {
      if (controller.signal.aborted) return;
      setModels([...list]);
      setModel((current) => chooseModel(list, current, latest.current.preferred));
      setLoading(false);
    };
    setLoading(true);
    getJson('/api/image/models', { base, signal: controller.signal, acceptJson: true }).then(
      (body) => {
        // A bodiless reply holds no list: a failure, not an empty list.
        if (body === undefined) return install(FALLBACK_MODELS);
        const list = readImageModels(body);
        install(list.length > 0 ? list : latest.current.emptyListModels);
      },
      () => install(FALLBACK_MODELS),
    );
    return () => controller.abort();
  }, [base, latest]);

  return { models, loading, model, setModel };
}
