import { renderToStaticMarkup } from 'react-dom/server';
import { describe, expect, it } from 'vitest';
import { renderMarkdown } from './markdown';

const html = (source: string) => renderToStaticMarkup(<>{renderMarkdown(source)}</>);
const LINK = (href: string, text: string) => `<a href="${href}" target="_blank" rel="noopener noreferrer">${text}</a>`;

describe('renderMarkdown', () => {
  it.each([
    ['heading then paragraph', '## Title\nbody line', '<h2>Title</h2><p>body line</p>'],
    ['all six heading levels', '# a\n###### f', '<h1>a</h1><h6>f</h6>'],
    ['"#title" without a blank is text', '#title', '<p>#title</p>'],
    ['seven marks are text', '####### x', '<p>####### x</p>'],
    ['paragraph lines joined, ended by a block', 'one\ntwo\n- item', '<p>one two</p><ul><li>item</li></ul>'],
    ['unordered list with indentation and markers', '- a\n  * b\n+ c', '<ul><li>a</li><li>b</li><li>c</li></ul>'],
    ['ordered list', '1. a\n10. b', '<ol><li>a</li><li>b</li></ol>'],
    ['quote lines joined', '> one\n>two', '<blockquote>one two</blockquote>'],
    ['rules of each character, spaced or not', '---\n* * *\n___\n- -', '<hr/><hr/><hr/><ul><li>-</li></ul>'],
    ['fenced code keeps its content and label', '```ts \nconst a = 1;\n  x\n```\nafter',
      '<pre class="work-md__code"><span class="work-md__lang">ts</span><code>const a = 1;\n  x</code></pre><p>after</p>'],
    ['unclosed fence runs to the end', '```\n# not a heading', '<pre class="work-md__code"><code># not a heading</code></pre>'],
    ['"\\r\\n" and "\\r" line ends', '# a\r\nb\rc', '<h1>a</h1><p>b c</p>'],
    ['markup is shown as text', '<script>alert(1)</script> <b>x</b>', '<p>&lt;script&gt;alert(1)&lt;/script&gt; &lt;b&gt;x&lt;/b&gt;</p>'],
    ['inline marks in order', 'a `c*d*` **b** *i* end', '<p>a <code>c*d*</code> <strong>b</strong> <em>i</em> end</p>'],
    ['a web link', 'see [docs](https://example.com/a?b=1)', `<p>see ${LINK('https://example.com/a?b=1', 'docs')}</p>`],
    ['a script link is its text only', '[x](javascript:alert(1)) [y](/local)', '<p>x) y</p>'],
    ['blank lines only', '\n\n  \n', ''],
  ])('%s', (_name, source, expected) => {
    expect(html(source)).toBe(expected);
  });

  it('ends on lines that match no block, however many', () => {
    const source = Array.from({ length: 2000 }, (_, i) => (i % 3 ? '#x' : '>')).join('\n');
    expect(html(source).length).toBeGreaterThan(0);
  });
});

// Results come from a model: unclosed marks must not make rendering slow. The links took 8.5 s and
// more with backtracking patterns; the bound is generous for a loaded machine.
describe('renderMarkdown on pathological results', () => {
  const BOUND_MS = 5000;
  it.each([
    ['unclosed link openings', '['.repeat(160000)],
    ['links without a closing parenthesis', '[a]('.repeat(60000)],
    ['unclosed bold and italic', '**a'.repeat(30000)],
    ['unclosed code spans', `a\`${'b'.repeat(100000)}`],
    ['a long paragraph line of spaces and digits', `${' '.repeat(50000)}${'1'.repeat(50000)}`],
    ['a rule that almost matches', `${'- '.repeat(50000)}x`],
    ['many short lines of markers', '[*`\n'.repeat(30000)],
    ['a heading with a line separator after its spaces', `#${' '.repeat(100000)}a\u2028`],
    ['a bullet with a line separator after its spaces', `-${' '.repeat(100000)}a\u2028`],
    ['a numbered item with a line separator after its spaces', `1.${' '.repeat(100000)}a\u2028`],
  ])('%s', (_name, source) => {
    const started = performance.now();
    html(source);
    expect(performance.now() - started).toBeLessThan(BOUND_MS);
  });
});
