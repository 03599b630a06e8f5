import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { commandReply } from '../../lib/command-reply';
import { text } from '../../lib/decode';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import type { SshHost } from '../../lib/native-records';
import { useNewestRequest } from '../../lib/newest-request';
import { CloseIcon, TerminalIcon } from '../icons/Icons';
import { address, appendLines, capLine, type AddedLines, droppedText, lineText, openingLog, outputRecord, type TerminalLog } from './terminal';
import { useLineWindow } from './use-line-window';

interface TerminalModalProps {
  host: SshHost;
  onClose(): void;
}

export function TerminalModal({ host, onClose }: TerminalModalProps) {
  const [log, setLog] = useState<TerminalLog>(() => openingLog(host));
  const [input, setInput] = useState('');
  const [running, setRunning] = useState(false);
  const body = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const request = useNewestRequest();
  // Only the lines in view (and a margin) are elements: an output can hold millions.
  const texts = useMemo(() => log.lines.map(lineText), [log.lines]);
  const shown = useLineWindow(body, list, texts, log.start);
  const { follow } = shown;

  useEffect(() => inputRef.current?.focus(), []);

  useLayoutEffect(() => follow(), [log, running, follow]);

  const run = async () => {
    const command = input.trim();
    if (running || command === '') return;
    setInput('');
    setLog((l) => appendLines(l, { lines: [capLine(`$ ${command}`)], skipped: 0 }));
    setRunning(true);
    // Aborted when the terminal closes: its answer then goes nowhere.
    const signal = request.next();
    let record: AddedLines;
    try {
      record = outputRecord(await commandReply('ssh_exec', text, invoke('ssh_exec', { hostId: host.id, command })));
    } catch (error) {
      record = { lines: [capLine(`错误: ${textOf(error)}`), ''], skipped: 0 };
    }
    if (signal.aborted) return;
    setLog((l) => appendLines(l, record));
    setRunning(false);
  };

  return (
    <div className="ssh-terminal-overlay" onClick={(e) => e.target === e.currentTarget && onClose()}>
      <div className="ssh-terminal" role="dialog">
        <div className="ssh-terminal__header">
          <TerminalIcon size={16} />
          <span className="ssh-terminal__title">{`${host.name} — ${address(host)}`}</span>
          <button type="button" className="ssh-modal__close" aria-label="关闭" onClick={onClose}>
            <CloseIcon size={16} />
          </button>
        </div>
        <div className="ssh-terminal__body" ref={body} onScroll={shown.onScroll}>
          {log.dropped > 0 && <div className="ssh-terminal__dropped">{droppedText(log.dropped)}</div>}
          <div ref={list} style={{ paddingTop: shown.before, paddingBottom: shown.after }}>
            {texts.slice(shown.first, shown.end).map((line, i) => (
              <div
                key={log.start + shown.first + i}
                className={typeof log.lines[shown.first + i] === 'string' ? 'ssh-terminal__line' : 'ssh-terminal__line ssh-terminal__line--left-out'}
              >
                {line === '' ? '\u00a0' : line}
              </div>
            ))}
          </div>
          {running && <div className="ssh-terminal__line ssh-terminal__line--running">执行中...</div>}
        </div>
        <div className="ssh-terminal__input-row">
          <span className="ssh-terminal__prompt">$</span>
          <input
            ref={inputRef}
            className="ssh-terminal__input"
            placeholder="输入命令..."
            value={input}
            onChange={(e) => setInput(e.target.value)}
            onKeyDown={(e) => e.key === 'Enter' && void run()}
          />
          <button type="button" className="ssh-btn ssh-btn--primary" disabled={running} onClick={() => void run()}>
            执行
          </button>
        </div>
      </div>
    </div>
  );
}
