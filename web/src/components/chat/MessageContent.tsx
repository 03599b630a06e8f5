// Renders a message's content as React text and elements only. Line breaks stay line-feed text
// in a pre-wrapped block, so the text reads (and copies) as it was written.
import { Fragment, useMemo } from 'react';
import { parseContent, type Line, type Span } from './content';

function copyText(text: string) {
  void navigator.clipboard?.writeText(text).catch(() => undefined);
}

function CodeBlock({ language, code }: { language: string; code: string }) {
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
}

function SpanView({ span }: { span: Span }) {
  if (span.kind === 'code') return <code className="chat-inline-code">{span.text}</code>;
  if (span.kind === 'bold') return <strong>{span.text}</strong>;
  return <>{span.text}</>;
}

function LineView({ line }: { line: Line }) {
  if (line.kind === 'image') return <img className="chat-image-inline" src={line.url} alt={line.alt} loading="lazy" />;
  return (
    <>
      {line.spans.map((span, i) => (
        <SpanView key={i} span={span} />
      ))}
    </>
  );
}

export function MessageContent({ content }: { content: string }) {
  // Each streamed chunk re-renders the whole list: parse a message only when its content changes.
  const parts = useMemo(() => parseContent(content), [content]);
  if (parts.length === 0) return null;
  return (
    <div className="chat-text">
      {parts.map((part, i) =>
        part.kind === 'code' ? (
          <CodeBlock key={i} language={part.language} code={part.code} />
        ) : (
          <Fragment key={i}>
            {part.lines.map((line, j) => (
              <Fragment key={j}>
                <LineView line={line} />
                {j < part.lines.length - 1 && '\n'}
              </Fragment>
            ))}
          </Fragment>
        ),
      )}
    </div>
  );
}
