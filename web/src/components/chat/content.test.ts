import { describe, expect, it } from 'vitest';
import { ContentParser, LINE_GROUP, parseContent, parseLine, parseSpans, type ContentPart } from './content';
import { LONG_LINE } from './growing-line';

describe('parseContent finds fenced code blocks', () => {
  it.each([
    { name: 'empty content renders nothing', content: '', parts: [] },
    {
      name: 'language word and one line',
      content: '```py\nprint(1)\n```',
      parts: [{ kind: 'code', language: 'py', code: 'print(1)' }],
    },
    { name: 'no language word', content: '```\nx = 1\n```', parts: [{ kind: 'code', language: '', code: 'x = 1' }] },
    {
      name: 'text around a block',
      content: 'before\n```js\na\n```\nafter',
      parts: [
        { kind: 'lines', lines: [{ kind: 'text', spans: [{ kind: 'text', text: 'before' }] }, { kind: 'text', spans: [] }] },
        { kind: 'code', language: 'js', code: 'a' },
        { kind: 'lines', lines: [{ kind: 'text', spans: [] }, { kind: 'text', spans: [{ kind: 'text', text: 'after' }] }] },
      ],
    },
    {
      name: 'the shortest text up to the next fence',
      content: '```a\n1```mid```b\n2```',
      parts: [
        { kind: 'code', language: 'a', code: '1' },
        { kind: 'lines', lines: [{ kind: 'text', spans: [{ kind: 'text', text: 'mid' }] }] },
        { kind: 'code', language: 'b', code: '2' },
      ],
    },
    {
      name: 'an unclosed fence is ordinary text',
      content: '```py',
      parts: [{ kind: 'lines', lines: [{ kind: 'text', spans: [{ kind: 'text', text: '```py' }] }] }],
    },
    {
      name: 'markup inside code stays code text',
      content: '```html\n<b>**x**</b>\n```',
      parts: [{ kind: 'code', language: 'html', code: '<b>**x**</b>' }],
    },
  ])('$name', ({ content, parts }) => {
    expect(parseContent(content)).toEqual(parts);
  });
});

describe('parseLine', () => {
  it.each([
    { name: 'an image mark', line: '![猫](https://x/cat.png)', out: { kind: 'image', alt: '猫', url: 'https://x/cat.png' } },
    {
      name: 'text around a mark: the image alone',
      line: 'see ![a](https://x/1.png) and ![b](https://x/2.png) end',
      out: { kind: 'image', alt: 'a', url: 'https://x/1.png' },
    },
    { name: 'empty alt', line: '![](blob:x)', out: { kind: 'image', alt: '', url: 'blob:x' } },
    { name: 'an inline image address', line: '![p](data:image/png;base64,AA==)', out: { kind: 'image', alt: 'p', url: 'data:image/png;base64,AA==' } },
    {
      name: 'an opening whose "]" is not followed by "(" does not hide a later mark',
      line: '![a] x ![b](https://x/b.png)',
      out: { kind: 'image', alt: 'b', url: 'https://x/b.png' },
    },
    {
      name: 'an empty url is no mark',
      line: '![a]()',
      out: { kind: 'text', spans: [{ kind: 'text', text: '![a]()' }] },
    },
  ])('$name', ({ line, out }) => {
    expect(parseLine(line)).toEqual(out);
  });

  // A message cannot make the page load the program's own or a local file's address: such a mark
  // is shown as the text it was written as.
  it.each([
    ['a page-relative address', '![x](/assets/index.js)'],
    ['the program\'s own scheme', '![x](pelkin://app.invalid/index.html)'],
    ['a local file', '![x](file:///etc/passwd)'],
    ['a script', '![x](javascript:alert(1))'],
    ['an inline address that is not an image', '![x](data:text/html,<b>)'],
  ])('%s stays text', (_name, line) => {
    expect(parseLine(line)).toEqual({ kind: 'text', spans: [{ kind: 'text', text: line }] });
  });
});

// Content comes from a model: unclosed marks and fences must not make rendering slow. The image
// marks took 8.5 s and more with backtracking patterns; the bound is generous for a loaded machine.
describe('parseContent on pathological messages', () => {
  const BOUND_MS = 5000;
  it.each([
    ['unclosed image marks', '!['.repeat(120000)],
    ['image marks without a closing parenthesis', '![a]('.repeat(60000)],
    ['an unclosed fence with a long language word', `\`\`\`${'a'.repeat(150000)}`],
    ['unclosed bold', '**a'.repeat(40000)],
    ['unclosed code spans', `\`${'b'.repeat(100000)}`],
  ])('%s', (_name, content) => {
    const started = performance.now();
    parseContent(content);
    expect(performance.now() - started).toBeLessThan(BOUND_MS);
  });
});

describe('parseSpans', () => {
  it.each([
    { name: 'plain', line: 'hello', spans: [['text', 'hello']] },
    { name: 'bold', line: 'a **b** c', spans: [['text', 'a '], ['bold', 'b'], ['text', ' c']] },
    { name: 'inline code', line: 'run `ls -l` now', spans: [['text', 'run '], ['code', 'ls -l'], ['text', ' now']] },
    { name: 'bold holding one asterisk stays plain', line: '**a*b**', spans: [['text', '**a*b**']] },
    { name: 'earliest mark first', line: '`**x**` **`y`**', spans: [['code', '**x**'], ['text', ' '], ['bold', '`y`']] },
    { name: 'empty code span is text', line: '``', spans: [['text', '``']] },
    { name: 'markup is only text', line: '<img src=x onerror=alert(1)>', spans: [['text', '<img src=x onerror=alert(1)>']] },
  ])('$name', ({ line, spans }) => {
    expect(parseSpans(line).map((s) => [s.kind, s.text])).toEqual(spans);
  });
});

// A streamed reply is read piece by piece: at every point the parts must be those of the text so
// far read whole, however the text was cut.
describe('ContentParser reads content as it grows', () => {
  const grown = (pieces: string[]) => {
    const parser = new ContentParser();
    return pieces.map((piece) => {
      parser.append(piece);
      return parser.parts();
    });
  };
  const cut = (text: string, size: number) => Array.from({ length: Math.ceil(text.length / size) }, (_, i) => text.slice(i * size, (i + 1) * size));
  const prefixes = (pieces: string[]) => pieces.map((_, i) => pieces.slice(0, i + 1).join(''));

  it.each([
    ['lines and inline marks', 'plain **b** `c`\nnext\n'],
    ['a block between texts', 'before\n```py\nprint(1)\n```\nafter'],
    ['blocks back to back', '```a\n1```mid```b\n2```'],
    ['an unclosed fence', 'x ```py\nstill open'],
    ['four backquotes open a block whose body starts with one', '````x```'],
    ['a fence closed on the line it opened', 'a ``` b ``` c'],
    ['an image line and a block', '![i](blob:x)\ntext ```\ncode\n```'],
  ])('%s, in pieces of every size up to six', (_name, text) => {
    for (let size = 1; size <= 6; size++) {
      const pieces = cut(text, size);
      expect(grown(pieces)).toEqual(prefixes(pieces).map(parseContent));
    }
  });

  it('random texts in random pieces', () => {
    let seed = 7;
    const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
    const alphabet = ['`', '`', '`', 'a', 'p', '\n', '*', ' ', '!', '[', ']', '(', ')', 'b:', '_'];
    for (let round = 0; round < 300; round++) {
      const text = Array.from({ length: Math.floor(random() * 60) }, () => alphabet[Math.floor(random() * alphabet.length)]).join('');
      const pieces: string[] = [];
      for (let at = 0; at < text.length; ) {
        const size = 1 + Math.floor(random() * 8);
        pieces.push(text.slice(at, at + size));
        at += size;
      }
      expect(grown(pieces), JSON.stringify(pieces)).toEqual(prefixes(pieces).map(parseContent));
    }
  });

  it('lines go in groups, and what is read whole keeps its identity as the text grows', () => {
    const lines = Array.from({ length: LINE_GROUP + 10 }, (_, i) => `line ${i}`).join('\n');
    const parser = new ContentParser();
    parser.append('```js\nx\n```\n');
    parser.append(lines);
    const before = parser.parts();
    expect(before.map((p) => (p.kind === 'code' ? 'code' : p.lines.length))).toEqual(['code', LINE_GROUP, 11]);
    parser.append(' more\nand more');
    const after = parser.parts();
    expect(after[0]).toBe(before[0]);
    expect(after[1]).toBe(before[1]);
    expect(after[2]).not.toBe(before[2]);
  });

  // A line without end must not be read whole again at every drawing.
  describe('a long last line', () => {
    const lastLine = (parts: ContentPart[]) => {
      const part = parts[parts.length - 1];
      if (part.kind !== 'lines') throw new Error('no lines');
      return part.lines[part.lines.length - 1];
    };
    const marked = (length: number) => '**b** `c` '.repeat(Math.ceil(length / 10)).slice(0, length);
    const grownIn = (text: string, size: number) => {
      const parser = new ContentParser();
      for (let at = 0; at < text.length; at += size) parser.append(text.slice(at, at + size));
      return parser;
    };

    it('is read with its marks up to its bound, and past it is plain text until it ends', () => {
      const atBound = marked(LONG_LINE);
      expect(grownIn(atBound, 20).parts()).toEqual(parseContent(atBound));
      const past = marked(LONG_LINE + 1);
      const parser = grownIn(past, 20);
      const plain = lastLine(parser.parts());
      expect(plain.kind === 'text' && plain.spans.every((span) => span.kind === 'text')).toBe(true);
      expect(plain.kind === 'text' && plain.spans.map((span) => span.text).join('')).toBe(past);
      // Once it ends, by a line feed or with the reply, it is read like any other line.
      expect(parseContent(past)).toEqual([{ kind: 'lines', lines: [parseLine(past)] }]);
      parser.append('\nnext');
      expect(parser.parts()).toEqual(parseContent(`${past}\nnext`));
    });

    it('keeps the pieces it has drawn, never cutting a character in two', () => {
      const emoji = '😀'.repeat(LONG_LINE);
      const parser = grownIn(emoji, 7);
      const before = lastLine(parser.parts());
      parser.append('😀'.repeat(LONG_LINE));
      const after = lastLine(parser.parts());
      if (before.kind !== 'text' || after.kind !== 'text') throw new Error('no text line');
      expect(after.spans.slice(0, before.spans.length - 1)).toEqual(before.spans.slice(0, -1));
      after.spans.slice(0, before.spans.length - 1).forEach((span, i) => expect(span).toBe(before.spans[i]));
      expect(after.spans.every((span) => !/^[\udc00-\udfff]/.test(span.text))).toBe(true);
      expect(after.spans.map((span) => span.text).join('')).toBe('😀'.repeat(2 * LONG_LINE));
    });

    it('of a megabyte in pieces of 20 characters, with the parts after every piece', () => {
      const line = marked(1024 * 1024);
      const started = performance.now();
      const parser = new ContentParser();
      for (let at = 0; at < line.length; at += 20) {
        parser.append(line.slice(at, at + 20));
        parser.parts();
      }
      expect(performance.now() - started).toBeLessThan(5000);
    });
  });
});
