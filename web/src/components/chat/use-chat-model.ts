// The model the chat sends with: the shell's choice, else the list's first once the list has come.
import { useEffect, useRef, useState } from 'react';
import { useNewestRequest } from '../../lib/newest-request';
import { useLatest } from '../../lib/use-latest';
import { requestModels } from './service';
import type { ModelInfo } from './wire-records';

export interface ChatModel {
  models: ModelInfo[];
  loading: boolean;
  model: string;
  pick(id: string): void;
}

export function useChatModel(selectedModel: string | undefined, onModelChange?: (model: string) => void): ChatModel {
  const [model, setModel] = useState(selectedModel ?? '');
  const [models, setModels] = useState<ModelInfo[]>([]);
  const [loading, setLoading] = useState(true);
  // Read once: the first model is picked only when the view appeared without a selection.
  const appearedWithModel = useRef(Boolean(selectedModel));
  // The shell's callback when the list comes.
  const report = useLatest(onModelChange);
  // Aborted when the view goes: a list that comes after is dropped.
  const listRequest = useNewestRequest();

  useEffect(() => {
    const signal = listRequest.next();
    void requestModels(signal).then((list) => {
      if (signal.aborted) return;
      if (list.length > 0) {
        setModels(list);
        if (!appearedWithModel.current) {
          appearedWithModel.current = true;
          setModel(list[0].id);
          report.current?.(list[0].id);
        }
      }
      setLoading(false);
    });
  }, [listRequest, report]);

  useEffect(() => {
    if (selectedModel) setModel(selectedModel);
  }, [selectedModel]);

  const pick = (id: string) => {
    setModel(id);
    onModelChange?.(id);
  };

  return { models, loading, model, pick };
}
