// A small Markdown renderer for the run's result: React elements only, never HTML text.
// Every branch consumes at least one line, so any input ends; the line patterns are anchored and
// the inline marks are found in one pass, so the time is linear in the result's length. The line
// patterns take the rest of the line with a dot that matches every character (the s flag): a dot
// that stops at a line separator inside the line makes the spaces before it backtrack in square time.
import type { MouseEvent, ReactNode } from 'react';
import { scanInline } from '../../lib/inline-marks';

const FENCE = '```';
const HEADING = /^(#{1,6})\s+(.*)$/s;
const RULE = /^\s*([-*_])(?:\s*\1){2,}\s*$/;
const QUOTE = /^>\s?(.*)$/s;
const BULLET = /^\s*[-*+]\s+(.*)$/s;
const NUMBERED = /^\s*\d+\.\s+(.*)$/s;
const WEB_ADDRESS = /^https?:\/\//i;

const isBlank = (line: string) => line.trim() === '';
const isFence = (line: string) => line.trim().startsWith(FENCE);
const startsBlock = (line: string) =>
  isFence(line) || HEADING.test(line) || RULE.test(line) || QUOTE.test(line) || BULLET.test(line) || NUMBERED.test(line);

// Links leave the program: the shell sends web addresses opened this way to the system browser.
function openOutside(event: MouseEvent<HTMLAnchorElement>) {
  event.preventDefault();
  window.open(event.currentTarget.href, '_blank', 'noopener,noreferrer');
}

export function renderInline(text: string): ReactNode[] {
  return scanInline(text, ['code', 'bold', 'italic', 'link']).map((span, key) => {
    switch (span.kind) {
      case 'code':
        return <code key={key}>{span.text}</code>;
      case 'bold':
        return <strong key={key}>{span.text}</strong>;
      case 'italic':
        return <em key={key}>{span.text}</em>;
      case 'link':
        if (!WEB_ADDRESS.test(span.target)) return span.text;
        return (
          <a key={key} href={span.target} target="_blank" rel="noopener noreferrer" onClick={openOutside}>
            {span.text}
          </a>
        );
      default:
        return span.text;
    }
  });
}

// Consecutive lines matching `pattern`, from `start`; returns their captured texts and the next index.
function collect(lines: string[], start: number, pattern: RegExp): [string[], number] {
  const texts: string[] = [];
  let i = start;
  for (let m; i < lines.length && (m = pattern.exec(lines[i])); i++) texts.push(m[1]);
  return [texts, i];
}

export function renderMarkdown(source: string): ReactNode[] {
  const lines = source.replace(/\r\n?/g, '\n').split('\n');
  const blocks: ReactNode[] = [];
  let i = 0;
  while (i < lines.length) {
    const line = lines[i];
    const key = blocks.length;
    if (isFence(line)) {
      const language = line.trim().slice(FENCE.length).trim();
      const body: string[] = [];
      for (i++; i < lines.length && !isFence(lines[i]); i++) body.push(lines[i]);
      i++;  // the closing fence, if any
      blocks.push(
        <pre key={key} className="work-md__code">
          {language && <span className="work-md__lang">{language}</span>}
          <code>{body.join('\n')}</code>
        </pre>,
      );
      continue;
    }
    const heading = HEADING.exec(line);
    if (heading) {
      const Tag = `h${heading[1].length}` as 'h1';
      blocks.push(<Tag key={key}>{renderInline(heading[2])}</Tag>);
      i++;
      continue;
    }
    if (RULE.test(line)) {
      blocks.push(<hr key={key} />);
      i++;
      continue;
    }
    if (QUOTE.test(line)) {
      const [texts, next] = collect(lines, i, QUOTE);
      blocks.push(<blockquote key={key}>{renderInline(texts.join(' '))}</blockquote>);
      i = next;
      continue;
    }
    const list = BULLET.test(line) ? BULLET : NUMBERED.test(line) ? NUMBERED : null;
    if (list) {
      const [items, next] = collect(lines, i, list);
      const children = items.map((item, n) => <li key={n}>{renderInline(item)}</li>);
      blocks.push(list === BULLET ? <ul key={key}>{children}</ul> : <ol key={key}>{children}</ol>);
      i = next;
      continue;
    }
    if (isBlank(line)) {
      i++;
      continue;
    }
    const paragraph = [line];
    for (i++; i < lines.length && !isBlank(lines[i]) && !startsBlock(lines[i]); i++) paragraph.push(lines[i]);
    blocks.push(<p key={key}>{renderInline(paragraph.join(' '))}</p>);
  }
  return blocks;
}
