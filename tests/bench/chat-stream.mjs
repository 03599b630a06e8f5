// A 400 KB chat reply streamed in 20-byte chunks: the total time the chat view's content parser
// spends on it read as it grows (after every chunk), beside one parse of the whole reply, the same
// for one line of a megabyte without a line feed, and the former way (the whole text parsed again
// after every chunk) on its first 25 and 50 KB; then the real page in Chromium, from the send to
// the reply shown whole, beside the same reply sent in one frame, the long line streamed, and a
// bare socket in the page that only counts the same frames (the test harness carries every frame
// through Playwright). Prints figures; never fails.
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { build } from 'vite';
import { openApp, signedIn, USER_A } from '../harness/app-page.mjs';
import { launchBrowser } from '../harness/chromium.mjs';
import { REPO_ROOT, startSite } from '../harness/site.mjs';
import { SERVICE_BASE } from '../harness/service-host.mjs';
import { chunk, createWebService, done } from '../harness/web-service.mjs';

const SIZE = 400 * 1024;
const CHUNK = 20;

// A reply as models write them: paragraphs with marks, a list, and now and then a code block.
function reply(size) {
  const parts = [];
  let length = 0;
  for (let i = 0; length < size; i++) {
    const part =
      i % 12 === 11
        ? `\`\`\`ts\nfunction step${i}(state: State, event: Event): State {\n  return { ...state, count: state.count + ${i} };\n}\n\`\`\`\n`
        : `第 ${i} 段：这是一行**加粗**的说明，带有 \`inline code\` 和一些 English words to fill the line.\n- 要点 ${i}\n\n`;
    parts.push(part);
    length += part.length;
  }
  return parts.join('').slice(0, size);
}

// One line of a megabyte, with marks but no line feed, as a model may write a minified file.
const LONG_LINE = 1024 * 1024;
function longLine(size) {
  const part = '这是一行**加粗**的说明，带有 `inline code` 和一些 English words to fill the line. ';
  return part.repeat(Math.ceil(size / part.length)).slice(0, size);
}

const pieces = (text) => Array.from({ length: Math.ceil(text.length / CHUNK) }, (_, i) => text.slice(i * CHUNK, (i + 1) * CHUNK));
const ms = (value) => `${value.toFixed(1)} ms`;

async function loadParser() {
  const dir = await mkdtemp(join(tmpdir(), 'pelkin-bench-chat-'));
  const entry = join(dir, 'entry.ts');
  const chat = join(REPO_ROOT, 'web/src/components/chat');
  await writeFile(entry, `export * from '${chat}/content.ts';\nexport * from '${chat}/growing-text.ts';\n`);
  await build({ configFile: false, logLevel: 'silent', build: { ssr: entry, outDir: join(dir, 'out'), emptyOutDir: true, minify: false, rollupOptions: { output: { entryFileNames: 'entry.mjs' } } },
  });
  const module = await import(pathToFileURL(join(dir, 'out/entry.mjs')).href);
  await rm(dir, { recursive: true, force: true });
  return module;
}

function timed(run) {
  const started = performance.now();
  run();
  return performance.now() - started;
}

async function parserFigures() {
  const { ContentParser, parseContent } = await loadParser();
  const text = reply(SIZE);
  const stream = pieces(text);
  // Warm the code once, as the page has by the time a long reply streams.
  parseContent(text);
  const whole = timed(() => parseContent(text));
  const grown = timed(() => {
    const parser = new ContentParser();
    for (const piece of stream) {
      parser.append(piece);
      parser.parts();
    }
  });
  console.log(`parser: ${stream.length} chunks of ${CHUNK} bytes, ${SIZE / 1024} KB in all`);
  console.log(`  read as it grows, parts after every chunk: ${ms(grown)} in total`);
  console.log(`  anchor: the whole reply parsed once: ${ms(whole)}`);
  const line = longLine(LONG_LINE);
  const linePieces = pieces(line);
  parseContent(line);
  const lineWhole = timed(() => parseContent(line));
  const lineGrown = timed(() => {
    const parser = new ContentParser();
    for (const piece of linePieces) {
      parser.append(piece);
      parser.parts();
    }
  });
  console.log(`  one line of ${LONG_LINE / 1024} KB in ${linePieces.length} chunks, parts after every chunk: ${ms(lineGrown)} in total`);
  console.log(`  anchor: that line parsed once: ${ms(lineWhole)}`);
  for (const kb of [25, 50]) {
    const prefix = pieces(text.slice(0, kb * 1024));
    const again = timed(() => {
      let sofar = '';
      for (const piece of prefix) parseContent((sofar += piece));
    });
    console.log(`  anchor: the whole text parsed again after every chunk (the way before), first ${kb} KB: ${ms(again)}`);
  }
}

async function pageFigures() {
  const service = createWebService();
  const texts = { streamed: reply(SIZE), 'one frame': reply(SIZE), 'one long line streamed': longLine(LONG_LINE) };
  let mode = 'streamed';
  service.onChat((c) => {
    const text = texts[mode];
    if (mode === 'one frame') return c.send(done(text));
    for (const piece of pieces(text)) c.send(chunk(piece));
    c.send(done());
  });
  const site = await startSite({ service });
  const browser = await launchBrowser();
  try {
    for (mode of Object.keys(texts)) {
      const streamed = mode !== 'one frame';
      const page = await openApp(browser, site, { storage: signedIn(USER_A) });
      await page.locator('.chat-input').waitFor();
      await page.locator('.splash-screen').waitFor({ state: 'detached', timeout: 60000 });
      await page.locator('.chat-input').fill('长回复');
      const started = Date.now();
      await page.locator('.chat-input__send').click();
      await page.locator('.conv-item--active').waitFor({ timeout: 600000 });
      await page.locator('.chat-input:not([disabled])').waitFor({ timeout: 600000 });
      const elapsed = Date.now() - started;
      const shown = await page.locator('.chat-msg--assistant .chat-text').last().evaluate((el) => el.textContent.length);
      const frames = streamed ? `${mode}, ${pieces(texts[mode]).length} frames` : mode;
      console.log(`page, ${frames}: ${elapsed} ms from the send to the reply shown whole (${shown} characters)`);
      if (mode === 'streamed') {
        const bare = await page.evaluate(
          (url) =>
            new Promise((resolve) => {
              const started = performance.now();
              const socket = new WebSocket(url);
              let frames = 0;
              socket.onopen = () => socket.send(JSON.stringify({ message: 'bare', model: 'm', history: [] }));
              socket.onmessage = (event) => {
                frames += 1;
                if (JSON.parse(event.data).type === 'done') resolve([performance.now() - started, frames]);
              };
            }),
          `${SERVICE_BASE.replace(/^http/, 'ws')}/api/chat/ws`,
        );
        console.log(`  anchor: a bare socket in the page counting the same ${bare[1]} frames: ${bare[0].toFixed(0)} ms`);
      }
      await page.close();
    }
  } finally {
    await browser.close();
    await site.close();
  }
}

await parserFigures();
await pageFigures();
