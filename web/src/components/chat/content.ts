// A message's content as plain data: fenced code blocks, image lines and inline marks. The
// renderer turns these into React text and elements, so markup in a message is never interpreted.
// Content comes from a model: every reading here is a single pass, linear in the content's length.
import { isImageAddress } from '../../lib/image-address';
import { scanInline } from '../../lib/inline-marks';

export type Span = { kind: 'text' | 'code' | 'bold'; text: string };

export type Line = { kind: 'image'; alt: string; url: string } | { kind: 'text'; spans: Span[] };

export type ContentPart = { kind: 'code'; language: string; code: string } | { kind: 'lines'; lines: Line[] };

const FENCE = '```';
const WORD_CHARACTER = /\w/;

export function parseSpans(line: string): Span[] {
  return scanInline(line, ['code', 'bold']) as Span[];
}

// The first image mark of a line, "![alt](url)" with an alt free of "]" and a non-empty url free
// of ")", or null. An opening whose "]" is not followed by "(" or whose url is empty fails, and so
// does every opening before that "]": the search goes on after it.
export function firstImageMark(line: string): { alt: string; url: string } | null {
  let from = 0;
  for (let open = line.indexOf('![', from); open >= 0; open = line.indexOf('![', from)) {
    const close = line.indexOf(']', open + 2);
    if (close < 0) return null;
    from = close + 1;
    if (line[close + 1] !== '(') continue;
    const end = line.indexOf(')', close + 2);
    if (end < 0) return null;
    if (end > close + 2) return { alt: line.slice(open + 2, close), url: line.slice(close + 2, end) };
  }
  return null;
}

// A line holding an image mark is that image alone. Only web, inline image and object addresses
// are loaded: a mark with any other address stays as the text it was written as.
export function parseLine(line: string): Line {
  const image = firstImageMark(line);
  if (image && isImageAddress(image.url)) return { kind: 'image', ...image };
  return { kind: 'text', spans: parseSpans(line) };
}

function textPart(text: string): ContentPart {
  return { kind: 'lines', lines: text.split('\n').map(parseLine) };
}

// Fenced blocks, left to right: three backquotes, an optional language word, an optional line
// feed, then the shortest text up to the next three backquotes. An opening without a closing is
// text, and so is everything after it (no later opening can close either).
export function parseContent(content: string): ContentPart[] {
  if (!content) return [];
  const parts: ContentPart[] = [];
  let at = 0;
  for (let open = content.indexOf(FENCE, at); open >= 0; open = content.indexOf(FENCE, at)) {
    let body = open + FENCE.length;
    while (body < content.length && WORD_CHARACTER.test(content[body])) body++;
    const language = content.slice(open + FENCE.length, body);
    if (content[body] === '\n') body++;
    const close = content.indexOf(FENCE, body);
    if (close < 0) break;
    if (open > at) parts.push(textPart(content.slice(at, open)));
    parts.push({ kind: 'code', language, code: content.slice(body, close).trim() });
    at = close + FENCE.length;
  }
  if (at < content.length) parts.push(textPart(content.slice(at)));
  return parts;
}
