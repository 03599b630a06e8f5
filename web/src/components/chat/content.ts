// A message's content as plain data: fenced code blocks, image lines and inline marks. The
// renderer turns these into React text and elements, so markup in a message is never interpreted.

export type Span = { kind: 'text' | 'code' | 'bold'; text: string };

export type Line = { kind: 'image'; alt: string; url: string } | { kind: 'text'; spans: Span[] };

export type ContentPart = { kind: 'code'; language: string; code: string } | { kind: 'lines'; lines: Line[] };

const FENCE = /```(\w*)\n?([\s\S]*?)```/g;
const IMAGE_MARK = /!\[([^\]]*)\]\(([^)]+)\)/;
const INLINE_MARK = /`([^`]+)`|\*\*([^*]+)\*\*/g;

export function parseSpans(line: string): Span[] {
  const spans: Span[] = [];
  let at = 0;
  for (const match of line.matchAll(INLINE_MARK)) {
    const start = match.index ?? 0;
    if (start > at) spans.push({ kind: 'text', text: line.slice(at, start) });
    spans.push(match[1] !== undefined ? { kind: 'code', text: match[1] } : { kind: 'bold', text: match[2] });
    at = start + match[0].length;
  }
  if (at < line.length) spans.push({ kind: 'text', text: line.slice(at) });
  return spans;
}

export function parseLine(line: string): Line {
  const image = IMAGE_MARK.exec(line);
  if (image) return { kind: 'image', alt: image[1], url: image[2] };
  return { kind: 'text', spans: parseSpans(line) };
}

function textPart(text: string): ContentPart {
  return { kind: 'lines', lines: text.split('\n').map(parseLine) };
}

export function parseContent(content: string): ContentPart[] {
  if (!content) return [];
  const parts: ContentPart[] = [];
  let at = 0;
  for (const match of content.matchAll(FENCE)) {
    const start = match.index ?? 0;
    if (start > at) parts.push(textPart(content.slice(at, start)));
    parts.push({ kind: 'code', language: match[1], code: match[2].trim() });
    at = start + match[0].length;
  }
  if (at < content.length) parts.push(textPart(content.slice(at)));
  return parts;
}
