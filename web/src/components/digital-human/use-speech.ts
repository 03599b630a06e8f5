// The speech of a run as the user sets it: a text to synthesise with its voice, or an audio file,
// and the preview of the synthesised text through the engine.
import { useState } from 'react';
import { commandReply } from '../../lib/command-reply';
import { invoke } from '../../lib/desktop-env';
import { textOf } from '../../lib/failure-text';
import { ttsReply, type AudioSource } from '../../lib/native-records';
import { useObjectUrls } from '../../lib/object-urls';
import { DEFAULT_VOICE } from './catalogue';
import { AUDIO_FILTER, chooseFile, fileNameOf } from './file-choice';
import type { RunReport, Speech } from './studio-ports';

export function useSpeech(desktop: boolean, engineRunning: boolean, report: RunReport): Speech {
  const { log, notice } = report;
  const [source, setSource] = useState<AudioSource>('tts');
  const [text, setText] = useState('');
  const [voice, setVoice] = useState(DEFAULT_VOICE);
  const [audioName, setAudioName] = useState('');
  // A file path inside the desktop, an object address in a browser.
  const [audioPath, setAudioPath] = useState('');
  const localFiles = useObjectUrls();
  const canPreview = desktop && engineRunning && text.trim() !== '';

  const chooseAudio = async () => {
    const path = await chooseFile(AUDIO_FILTER, notice);
    if (!path) return;
    setAudioPath(path);
    setAudioName(fileNameOf(path, 'audio'));
  };

  const addAudioFile = (file: File) => {
    setAudioName(file.name);
    setAudioPath(localFiles.make(file));
  };

  const preview = async () => {
    if (!canPreview) return;
    log('TTS 预览合成中...');
    try {
      const path = await commandReply('dh_tts', ttsReply, invoke('dh_tts', { text, voice }));
      log(`✓ TTS 合成完成: ${path}`);
    } catch (err) {
      log(`✗ TTS 合成失败: ${textOf(err)}`);
    }
  };

  return {
    source,
    text,
    voice,
    audioName,
    canPreview,
    setSource,
    setText,
    setVoice,
    chooseAudio,
    addAudioFile,
    preview,
    inputFor: (avatar) => ({ avatarPath: avatar?.imagePath ?? '', audioSource: source, text, voice, audioPath }),
  };
}
