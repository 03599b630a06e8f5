// The names results are saved under, and their ids.
const EXTENSION = /\.(png|jpe?g|webp|gif)/i;

export function downloadName(id: string, url: string): string {
  const found = EXTENSION.exec(url);
  return `pelkin-${id}.${found ? found[1].toLowerCase() : 'png'}`;
}

export const uid = (): string => `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 8).padEnd(6, '0')}`;
