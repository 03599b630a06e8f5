// The speech of a run: a text to synthesise with its voice, or an audio file.
import type { AudioSource } from '../../lib/native-records';
import { PlayIcon, UploadIcon } from '../icons/Icons';
import { VOICE_GROUPS } from './catalogue';
import { ChooseFileButton } from './ChooseFileButton';
import type { Speech } from './studio-ports';

const TEXT_LIMIT = 500;

export function AudioInput({ desktop, speech }: { desktop: boolean; speech: Speech }) {
  const tab = (source: AudioSource, label: string) => (
    <button
      type="button"
      className={`dh-tab${speech.source === source ? ' dh-tab--active' : ''}`}
      onClick={() => speech.setSource(source)}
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
      {speech.source === 'tts' ? (
        <div className="dh-speech">
          <textarea
            className="dh-textarea"
            placeholder="输入要让数字人说的文字..."
            rows={4}
            maxLength={TEXT_LIMIT}
            value={speech.text}
            onChange={(e) => speech.setText(e.target.value)}
          />
          <div className="dh-speech__controls">
            <select className="dh-select" aria-label="语音" value={speech.voice} onChange={(e) => speech.setVoice(e.target.value)}>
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
            <span className="dh-counter">{`${speech.text.length}/${TEXT_LIMIT}`}</span>
            <button type="button" className="dh-btn dh-btn--ghost" disabled={!speech.canPreview} onClick={() => void speech.preview()}>
              <PlayIcon size={13} /> 预览语音
            </button>
          </div>
        </div>
      ) : (
        <ChooseFileButton
          desktop={desktop}
          className="dh-upload"
          accept="audio/*"
          onChoose={() => void speech.chooseAudio()}
          onFile={speech.addAudioFile}
        >
          <UploadIcon size={16} />
          {speech.audioName || '点击选择音频文件 (WAV/MP3, <60s)'}
        </ChooseFileButton>
      )}
    </section>
  );
}
