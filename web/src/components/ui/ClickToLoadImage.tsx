// An image a model named. One from elsewhere waits for a click on its link, so that showing the
// model's output sends nothing to that image's host (lib/image-origin.ts says which load at once).
import { useState, type MouseEvent } from 'react';
import { imageHost, loadsAtOnce } from '../../lib/image-origin';

interface ClickToLoadImageProps {
  url: string;
  alt: string;
  // The view's classes of the image and of the link in its place.
  className: string;
  linkClassName: string;
  // A click the view remembers from an earlier drawing of this `url`, and where it hears of a new one.
  asked?: boolean;
  onAsk?: () => void;
}

export function ClickToLoadImage({ url, alt, className, linkClassName, asked: askedBefore = false, onAsk }: ClickToLoadImageProps) {
  // The address clicked: a click loads that one only, though the view may draw this image with
  // another address later (a chat's line groups shift, a sub-task's image changes).
  const [askedFor, setAskedFor] = useState<string | null>(null);
  if (askedBefore || askedFor === url || loadsAtOnce(url)) return <img className={className} src={url} alt={alt} loading="lazy" />;
  const load = (event: MouseEvent) => {
    event.preventDefault();
    onAsk?.();
    setAskedFor(url);
  };
  return (
    <a className={linkClassName} href={url} title={url} onClick={load}>
      {`${alt || '图片'} · 点击从 ${imageHost(url)} 加载`}
    </a>
  );
}
