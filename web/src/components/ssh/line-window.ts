// Which lines of a long list are elements: those in view and a margin on either side, with the
// space of the others kept by padding. A line that has been an element has its height measured;
// before that its height is estimated from its length in a monospace face, so a jump far away
// lands near the right line and the measurement then corrects it.

export interface TextMetrics {
  // The width the lines wrap at, the height of one row and the advance of one narrow character.
  width: number;
  rowHeight: number;
  charWidth: number;
}

// East Asian wide characters take two columns of a monospace face.
const WIDE = /[\u1100-\u115f\u2e80-\u303e\u3041-\u33ff\u3400-\u4dbf\u4e00-\u9fff\ua000-\ua4cf\uac00-\ud7a3\uf900-\ufaff\ufe30-\ufe4f\uff00-\uff60\uffe0-\uffe6]/g;

export function estimatedHeight(line: string, metrics: TextMetrics): number {
  const columns = Math.max(1, Math.floor(metrics.width / metrics.charWidth));
  const wide = line.match(WIDE)?.length ?? 0;
  return Math.max(1, Math.ceil((line.length + wide) / columns)) * metrics.rowHeight;
}

// offsets[i] is the top of line i, offsets[n] the height of all n lines.
export function lineOffsets(heights: readonly number[]): Float64Array {
  const offsets = new Float64Array(heights.length + 1);
  heights.forEach((h, i) => (offsets[i + 1] = offsets[i] + h));
  return offsets;
}

// The first index whose offset is at least `value` (or above it, when `strictly`).
function search(offsets: Float64Array, value: number, strictly: boolean): number {
  let low = 0;
  let high = offsets.length;
  while (low < high) {
    const mid = (low + high) >> 1;
    if (strictly ? offsets[mid] > value : offsets[mid] >= value) high = mid;
    else low = mid + 1;
  }
  return low;
}

export interface LineSpan {
  // Lines first up to end (excluded) are elements.
  first: number;
  end: number;
  // The space of the lines before and after them.
  before: number;
  after: number;
}

// The lines that reach into [top - margin, top + height + margin], top and height in the list's
// own coordinates.
export function visibleSpan(offsets: Float64Array, top: number, height: number, margin: number): LineSpan {
  const count = offsets.length - 1;
  const first = Math.min(count, Math.max(0, search(offsets, top - margin, true) - 1));
  const end = Math.max(first, Math.min(count, search(offsets, top + height + margin, false)));
  return { first, end, before: offsets[first], after: offsets[count] - offsets[end] };
}
