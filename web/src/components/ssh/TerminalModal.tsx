import { useEffect, useRef, useState } from 'react';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import type { SshHost } from '../../lib/native-records';
import { CloseIcon, TerminalIcon } from '../icons/Icons';
import { address, openingLines, outputLines } from './terminal';

interface TerminalModalProps {
  host: SshHost;
  onClose(): void;
}

export function TerminalModal({ host, onClose }: TerminalModalProps) {
  const [lines, setLines] = useState<string[]>(() => openingLines(host));
  const [input, setInput] = useState('');
  const [running, setRunning] = useState(false);
  const body = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => inputRef.current?.focus(), []);

  useEffect(() => {
    const el = body.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [lines, running]);

  const run = async () => {
    const command = input.trim();
    if (running || command === '') return;
    setInput('');
    setLines((l) => [...l, `$ ${command}`]);
    setRunning(true);
    let added: string[];
    try {
      added = outputLines(String(await invoke('ssh_exec', { hostId: host.id, command })));
    } catch (error) {
      added = [`错误: ${textOf(error)}`];
    }
    setLines((l) => [...l, ...added, '']);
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
        <div className="ssh-terminal__body" ref={body}>
          {lines.map((line, i) => (
            <div key={i} className="ssh-terminal__line">
              {line === '' ? '\u00a0' : line}
            </div>
          ))}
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
