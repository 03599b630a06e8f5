// The one source image of the edit and style tabs: the chosen file shown at once from a local
// object address, its upload, and that address's release once the service's address replaces it.
import { textOf, UNKNOWN_FAILURE } from '../../lib/failure-text';
import { useObjectUrls } from '../../lib/object-urls';
import { useLiveState } from '../../lib/use-live-state';
import { uploadSource } from './service';
import { sizeRefusal, typeRefusal, type FileVia } from './source-file';
import type { SourceImage } from './types';

export interface SourceImageControl {
  source: SourceImage | null;
  uploading: boolean;
  take: (file: File, via: FileVia) => Promise<void>;
  remove: () => void;
}

export function useSourceImage(apiBase: string, report: (error: string) => void): SourceImageControl {
  // Read at once: an upload that finishes replaces the source only while it is still its preview.
  const [source, sourceRef, setSource] = useLiveState<SourceImage | null>(null);
  const previews = useObjectUrls();

  // Whatever replaces a local preview releases its object address.
  const show = (next: SourceImage | null) => {
    const old = sourceRef.current;
    if (old && old.preview !== next?.preview) previews.release(old.preview);
    setSource(next);
  };

  const take = async (file: File, via: FileVia) => {
    const refused = typeRefusal(file, via);
    if (refused) {
      report(refused);
      show(null);
      return;
    }
    const preview = previews.make(file);
    show({ preview, remote: null });
    const stillThis = () => sourceRef.current?.preview === preview;
    const fail = (text: string) => {
      if (!stillThis()) return;
      report(text);
      show(null);
    };
    const tooLarge = sizeRefusal(file);
    if (tooLarge) {
      fail(tooLarge);
      return;
    }
    try {
      const address = await uploadSource(file, apiBase);
      if (!stillThis()) return;
      show({ preview: address, remote: address });
    } catch (e) {
      fail(textOf(e, UNKNOWN_FAILURE));
    }
  };

  // The shown source's own upload runs exactly while it has no address yet: an older upload that
  // ends meanwhile changes neither.
  const uploading = source !== null && source.remote === null;
  return { source, uploading, take, remove: () => show(null) };
}
