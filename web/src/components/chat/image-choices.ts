// The images of other hosts a user chose to load, remembered by message and address: a reply is
// drawn anew when it finishes streaming, and its images stay as the user left them.
import { createContext } from 'react';

export interface ImageChoices {
  loaded: (url: string) => boolean;
  remember: (url: string) => void;
}

// Outside a message list a choice lasts as long as the image is shown.
export const ImageChoicesContext = createContext<ImageChoices>({ loaded: () => false, remember: () => undefined });

// One message's choices in the list's store of them all.
export function messageChoices(store: Set<string>, messageId: string): ImageChoices {
  const key = (url: string) => `${messageId}\n${url}`;
  return {
    loaded: (url) => store.has(key(url)),
    remember: (url) => {
      store.add(key(url));
    },
  };
}
