// The files attached to the message being written. Each local object address lives while the
// strip or the messages shown refer to it, so an image sent stays while its message is on screen.
import { useCallback, useEffect, useRef } from 'react';
import { useLatest } from '../../lib/use-latest';
import { useLiveState } from '../../lib/use-live-state';
import { attachedFiles, uploadFile, type Attachment } from './attachments';
import type { ChatMessage } from './message';

export interface Attachments {
  list: Attachment[];
  // Uploads the files one after another; what finishes after the view went is released.
  attach(files: readonly File[]): Promise<void>;
  remove(index: number): void;
  // The attachments so far, leaving the strip empty.
  take(): Attachment[];
}

export function useAttachments(shown: readonly ChatMessage[]): Attachments {
  // Read at once, so that a file's object URL counts as shown from the moment it is attached.
  const [list, attached, setAttached] = useLiveState<Attachment[]>([]);
  const mounted = useRef(true);
  // The messages on screen when the view goes.
  const messages = useLatest(shown);

  const releaseStale = useCallback(
    () => attachedFiles.releaseUnused([...attached.current.map((a) => a.url), ...messages.current.map((m) => m.content)]),
    [attached, messages],
  );

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      // The strip goes with the view; images already sent stay while their messages are shown.
      attached.current = [];
      releaseStale();
    };
  }, [attached, releaseStale]);

  useEffect(releaseStale, [list, shown, releaseStale]);

  const attach = async (files: readonly File[]) => {
    for (const file of files) {
      if (!mounted.current) return;
      const attachment = await uploadFile(file);
      if (!attachment) continue;
      if (!mounted.current) {
        attachedFiles.release(attachment.url);
        return;
      }
      setAttached([...attached.current, attachment]);
    }
  };

  const take = () => {
    const taken = attached.current;
    setAttached([]);
    return taken;
  };

  return {
    list,
    attach,
    remove: (index) => setAttached((current) => current.filter((_, i) => i !== index)),
    take,
  };
}
