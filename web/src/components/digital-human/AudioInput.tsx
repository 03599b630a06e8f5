// The speech of a run: a text to synthesise with its voice, or an audio file.
import { useRef } from 'react';
import { PlayIcon, UploadIcon } from '../icons/Icons';
import { VOICE_GROUPS } from './catalogue';
import type { AudioSource } from './types';

const TEXT_LIMIT = 500;

export interface AudioInputProps {
  desktop: boolean;
  source: AudioSource;
  text: string;
  voice: string;
  audioName: string;
  canPreview: boolean;
  onSource: (source: AudioSource) => void;
  onText: (text: string) => void;
  onVoice: (voice: string) => void;
  onPreview: () => void;
  // Inside the desktop the shell's dialog chooses the file; in a browser a hidden input does.
  onChooseAudio: () => void;
  onAudioFile: (file: File) => void;
}

export function AudioInput(props: AudioInputProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const tab = (source: AudioSource, label: string) => (
    <button
      type="button"
      className={`dh-tab${props.source === source ? ' dh-tab--active' : ''}`}
      onClick={() => props.onSource(source)}
    >
      {label}
    </button>
  );
  return (
    <section className="dh-section dh-audio">
      <h3 className="dh-section__title">音频输入</h3>
      <div className="dh-tabs">
        {tab('tts', '文字转语音 (TTS)')}
        {tab('upload', '上传音频文件')}
      </div>
      {props.source === 'tts' ? (
        <div className="dh-speech">
          <textarea
            className="dh-textarea"
            placeholder="输入要让数字人说的文字..."
            rows={4}
            maxLength={TEXT_LIMIT}
            value={props.text}
            onChange={(e) => props.onText(e.target.value)}
          />
          <div className="dh-speech__controls">
            <select className="dh-select" aria-label="语音" value={props.voice} onChange={(e) => props.onVoice(e.target.value)}>
              {VOICE_GROUPS.map((group) => (
                <optgroup key={group.label} label={group.label}>
                  {group.voices.map(([value, label]) => (
                    <option key={value} value={value}>
                      {label}
                    </option>
                  ))}
                </optgroup>
              ))}
            </select>
            <span className="dh-counter">{`${props.text.length}/${TEXT_LIMIT}`}</span>
            <button type="button" className="dh-btn dh-btn--ghost" disabled={!props.canPreview} onClick={props.onPreview}>
              <PlayIcon size={13} /> 预览语音
            </button>
          </div>
        </div>
      ) : (
        <>
          <button
            type="button"
            className="dh-upload"
            onClick={() => (props.desktop ? props.onChooseAudio() : fileInput.current?.click())}
          >
            <UploadIcon size={16} />
            {props.audioName || '点击选择音频文件 (WAV/MP3, <60s)'}
          </button>
          <input
            ref={fileInput}
            type="file"
            accept="audio/*"
            hidden
            onChange={(e) => {
              const file = e.target.files?.[0];
              e.target.value = '';
              if (file) props.onAudioFile(file);
            }}
          />
        </>
      )}
    </section>
  );
}
