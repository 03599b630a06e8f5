// Object URLs of files chosen in a browser, revoked when the view goes.
import { useCallback, useEffect, useRef } from 'react';

export function useObjectUrls(): (file: File) => string {
  const urls = useRef<string[]>([]);

  useEffect(() => {
    const made = urls.current;
    return () => {
      made.forEach((url) => URL.revokeObjectURL(url));
      made.length = 0;
    };
  }, []);

  return useCallback((file: File) => {
    const url = URL.createObjectURL(file);
    urls.current.push(url);
    return url;
  }, []);
}
