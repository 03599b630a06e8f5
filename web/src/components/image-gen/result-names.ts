// The names results are saved under.
const EXTENSION = /\.(png|jpe?g|webp|gif)/i;

export function downloadName(id: string, url: string): string {
  const found = EXTENSION.exec(url);
  return `pelkin-${id}.${found ? found[1].toLowerCase() : 'png'}`;
}
