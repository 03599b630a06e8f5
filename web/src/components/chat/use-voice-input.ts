// Voice input: recording while the web view's recognizer listens; every result so far goes to `onText`.
import { useEffect, useRef, useState } from 'react';
import { recognizerConstructor, startRecognition, type Recognizer } from './speech';

export interface VoiceInput {
  recording: boolean;
  // Starts recording, or stops it when it runs.
  toggle(): void;
}

export function useVoiceInput(onText: (text: string) => void): VoiceInput {
  const [recording, setRecording] = useState(false);
  const recognizer = useRef<Recognizer | null>(null);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      recognizer.current?.stop();
      recognizer.current = null;
    };
  }, []);

  const toggle = () => {
    if (recording) {
      recognizer.current?.stop();
      recognizer.current = null;
      setRecording(false);
      return;
    }
    const Recognition = recognizerConstructor();
    if (!Recognition) {
      alert('当前浏览器不支持语音输入');
      return;
    }
    try {
      recognizer.current = startRecognition(Recognition, onText, () => {
        recognizer.current = null;
        if (mounted.current) setRecording(false);
      });
      setRecording(true);
    } catch {
      // A recognizer that fails to start ends recording at once, as any recognition error does.
      recognizer.current = null;
    }
  };

  return { recording, toggle };
}
