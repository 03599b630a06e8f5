// Voice input through the web view's speech recognizer, standard or vendor-prefixed.

interface RecognitionResultList {
  length: number;
  [index: number]: { length: number; [index: number]: { transcript: string } };
}

export interface Recognizer {
  lang: string;
  continuous: boolean;
  interimResults: boolean;
  onresult: ((event: { results: RecognitionResultList }) => void) | null;
  onend: (() => void) | null;
  onerror: (() => void) | null;
  start(): void;
  stop(): void;
}

type RecognizerConstructor = new () => Recognizer;

export function recognizerConstructor(): RecognizerConstructor | null {
  const scope = window as unknown as { SpeechRecognition?: RecognizerConstructor; webkitSpeechRecognition?: RecognizerConstructor };
  return scope.SpeechRecognition ?? scope.webkitSpeechRecognition ?? null;
}

// The top alternative of every result so far, joined without separator.
export function transcriptOf(results: RecognitionResultList): string {
  let text = '';
  for (let i = 0; i < results.length; i++) if (results[i].length > 0) text += results[i][0].transcript;
  return text;
}

// Starts recognition; `onText` gets the whole transcript after every result, `onEnd` runs once
// when recognition ends or fails.
export function startRecognition(Ctor: RecognizerConstructor, onText: (text: string) => void, onEnd: () => void): Recognizer {
  const recognizer = new Ctor();
  recognizer.lang = 'zh-CN';
  recognizer.continuous = false;
  recognizer.interimResults = true;
  recognizer.onresult = (event) => onText(transcriptOf(event.results));
  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    onEnd();
  };
  recognizer.onend = end;
  recognizer.onerror = end;
  recognizer.start();
  return recognizer;
}
