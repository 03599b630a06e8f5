// Renders a message's content as React text and elements only. Line breaks stay line-feed text
// in pre-wrapped blocks, so the text reads (and copies) as it was written. Parts and lines keep
// their identity while a reply grows, so only the part that grew is drawn again.
import { Fragment, memo, useContext, useMemo, useRef } from 'react';
import { ClickToLoadImage } from '../ui/ClickToLoadImage';
import { ContentParser, parseContent, type ContentPart, type Line, type Span } from './content';
import { piecesSince, type GrowingText } from './growing-text';
import { ImageChoicesContext } from './image-choices';

function copyText(text: string) {
  void navigator.clipboard?.writeText(text).catch(() => undefined);
}

const CodeBlock = memo(function CodeBlock({ language, code }: { language: string; code: string }) {
  return (
    <div className="chat-code-block">
      <div className="chat-code-block__header">
        <span>{language || 'text'}</span>
        <button type="button" className="chat-code-block__copy" onClick={() => copyText(code)}>
          复制
        </button>
      </div>
      <pre className="chat-code-block__content">
        <code>{code}</code>
      </pre>
    </div>
  );
});

// The user's click is remembered for the message, which a finished reply draws anew.
function MessageImage({ url, alt }: { url: string; alt: string }) {
  const choices = useContext(ImageChoicesContext);
  return (
    <ClickToLoadImage
      url={url}
      alt={alt}
      className="chat-image-inline"
      linkClassName="chat-image-link"
      asked={choices.loaded(url)}
      onAsk={() => choices.remember(url)}
    />
  );
}

function SpanView({ span }: { span: Span }) {
  if (span.kind === 'code') return <code className="chat-inline-code">{span.text}</code>;
  if (span.kind === 'bold') return <strong>{span.text}</strong>;
  return <>{span.text}</>;
}

const LineView = memo(function LineView({ line }: { line: Line }) {
  if (line.kind === 'image') {
    return <MessageImage url={line.url} alt={line.alt} />;
  }
  return (
    <>
      {line.spans.map((span, i) => (
        <SpanView key={i} span={span} />
      ))}
    </>
  );
});

// Each group of lines is a block of its own, so a growing reply lays out only its last group
// again. Where two groups meet, the first block's end is the line break; one that ends in an
// empty line keeps that line with a second line feed, since a block's last line feed draws none.
const LineGroup = memo(function LineGroup({ lines, beforeLines }: { lines: Line[]; beforeLines: boolean }) {
  const last = lines[lines.length - 1];
  const endsEmpty = beforeLines && last?.kind === 'text' && last.spans.length === 0;
  return (
    <div>
      {lines.map((line, j) => (
        <Fragment key={j}>
          <LineView line={line} />
          {j < lines.length - 1 && '\n'}
        </Fragment>
      ))}
      {endsEmpty && '\n'}
    </div>
  );
});

function Parts({ parts }: { parts: ContentPart[] }) {
  if (parts.length === 0) return null;
  return (
    <div className="chat-text">
      {parts.map((part, i) =>
        part.kind === 'code' ? (
          <CodeBlock key={i} language={part.language} code={part.code} />
        ) : (
          <LineGroup key={i} lines={part.lines} beforeLines={parts[i + 1]?.kind === 'lines'} />
        ),
      )}
    </div>
  );
}

export const MessageContent = memo(function MessageContent({ content }: { content: string }) {
  const parts = useMemo(() => parseContent(content), [content]);
  return <Parts parts={parts} />;
});

// A reply while it streams: the parser keeps what it has read and takes only the pieces added
// since the last drawing. A text it has not seen grow (another reply) is read afresh.
export function StreamingContent({ text }: { text: GrowingText }) {
  const reader = useRef<{ parser: ContentParser; seen: GrowingText | null }>();
  if (!reader.current) reader.current = { parser: new ContentParser(), seen: null };
  const current = reader.current;
  if (current.seen !== text) {
    const { pieces, fresh } = piecesSince(text, current.seen);
    if (fresh) current.parser = new ContentParser();
    for (const piece of pieces) current.parser.append(piece);
    current.seen = text;
  }
  return <Parts parts={current.parser.parts()} />;
}
