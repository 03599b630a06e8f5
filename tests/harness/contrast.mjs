// Contrast of every visible text of a page against what is painted behind it. The page is
// captured twice, as it is and with all text made transparent; the ground is read from the second
// capture at each text's box, so glass, gradients, images and blur count as the user sees them.
import { decodePng } from './png.mjs';

// The relative luminance and contrast ratio of WCAG 2.
const channel = (v) => {
  const c = v / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};
const luminance = ([r, g, b]) => 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
export function contrastRatio(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

const blend = ([r, g, b], alpha, [br, bg, bb]) => [
  r * alpha + br * (1 - alpha),
  g * alpha + bg * (1 - alpha),
  b * alpha + bb * (1 - alpha),
];

// Makes every text, placeholder and caret transparent and takes the fill of gradient-painted
// text away, so the capture shows only the ground.
export const BARE_STYLE = `
*, *::before, *::after, ::placeholder {
  color: transparent !important;
  -webkit-text-fill-color: transparent !important;
  text-shadow: none !important;
  text-decoration-color: transparent !important;
  caret-color: transparent !important;
  transition: none !important;
}
[data-contrast-text-fill] { background: none !important; }
`;

// Runs in the page: one sample per element that shows text of its own (text nodes, a field's
// value or placeholder, a select's choice). Disabled controls, hidden and covered texts, texts
// in vector graphics and texts of colour glyphs only are left out.
export function collectTexts() {
  const parse = (text) => {
    const m = text.match(/rgba?\(([^)]+)\)/);
    if (!m) return null;
    const [r, g, b, a = '1'] = m[1].split(/[,\s/]+/).filter(Boolean);
    return { rgb: [Number(r), Number(g), Number(b)], alpha: Number(a) };
  };
  const colours = (text) => (text.match(/rgba?\([^)]+\)/g) ?? []).map(parse);
  // Colour glyphs only (emoji, flags), which are drawn in their own colours; digits and # are text.
  const pictographic = /^[\p{Extended_Pictographic}\p{Emoji_Modifier}\p{Regional_Indicator}\uFE0F\u200D\s]*$/u;

  const view = { left: 0, top: 0, right: innerWidth, bottom: innerHeight };
  const intersect = (a, b) => ({
    left: Math.max(a.left, b.left),
    top: Math.max(a.top, b.top),
    right: Math.min(a.right, b.right),
    bottom: Math.min(a.bottom, b.bottom),
  });
  const empty = (r) => r.right - r.left < 1 || r.bottom - r.top < 1;
  // The part of a box that its scrolling or clipping ancestors let through.
  const clipped = (el, rect) => {
    let r = intersect(rect, view);
    for (let a = el.parentElement; a && !empty(r); a = a.parentElement) {
      const s = getComputedStyle(a);
      if (s.overflowX !== 'visible' || s.overflowY !== 'visible') r = intersect(r, a.getBoundingClientRect());
    }
    return r;
  };
  const opacityOf = (el) => {
    let o = 1;
    for (let a = el; a; a = a.parentElement) o *= Number(getComputedStyle(a).opacity);
    return o;
  };
  const contentBox = (el) => {
    const r = el.getBoundingClientRect();
    const s = getComputedStyle(el);
    const px = (v) => parseFloat(v) || 0;
    return {
      left: r.left + px(s.borderLeftWidth) + px(s.paddingLeft),
      top: r.top + px(s.borderTopWidth) + px(s.paddingTop),
      right: r.right - px(s.borderRightWidth) - px(s.paddingRight),
      bottom: r.bottom - px(s.borderBottomWidth) - px(s.paddingBottom),
    };
  };
  // Whatever lies over the text and paints a ground of its own hides it; layers that paint
  // nothing (an editor's overlays, a transparent frame) do not.
  const paints = (e) => {
    const s = getComputedStyle(e);
    return (
      (parse(s.backgroundColor)?.alpha ?? 0) > 0 ||
      s.backgroundImage !== 'none' ||
      (s.backdropFilter || s.webkitBackdropFilter || 'none') !== 'none' ||
      e.matches('img, video, canvas, iframe')
    );
  };
  const shows = (el, r) => {
    for (const e of document.elementsFromPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)) {
      if (e === el || el.contains(e) || e.contains(el)) return true;
      if (paints(e)) return false;
    }
    return false;
  };
  const describe = (el) => {
    const classes = [...el.classList].slice(0, 2);
    return [el.tagName.toLowerCase(), ...classes].join('.');
  };

  const samples = [];
  for (const el of document.body.querySelectorAll('*')) {
    if (el.closest('svg, script, style, noscript, option, canvas')) continue;
    if (el.closest(':disabled, [aria-disabled="true"]')) continue;
    const style = getComputedStyle(el);
    if (style.visibility !== 'visible' || style.display === 'none') continue;

    let text = '';
    let boxes = [];
    let colour = style.webkitTextFillColor || style.color;
    const field = el.matches('input:not([type=checkbox],[type=radio],[type=range],[type=color],[type=file],[type=hidden]), textarea');
    if (field && el.value === '' && el.placeholder) {
      text = el.placeholder;
      const placeholder = getComputedStyle(el, '::placeholder');
      colour = placeholder.webkitTextFillColor || placeholder.color;
      boxes = [contentBox(el)];
    } else if (field || el.matches('select')) {
      text = el.matches('select') ? (el.selectedOptions[0]?.textContent ?? '') : el.value;
      boxes = [contentBox(el)];
    } else {
      const nodes = [...el.childNodes].filter((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
      if (nodes.length === 0) continue;
      text = nodes.map((n) => n.textContent).join('');
      for (const node of nodes) {
        const range = document.createRange();
        range.selectNodeContents(node);
        boxes.push(...range.getClientRects());
      }
    }
    text = text.trim();
    if (text === '' || pictographic.test(text)) continue;
    boxes = boxes.map((b) => clipped(el, b)).filter((b) => !empty(b) && shows(el, b));
    if (boxes.length === 0) continue;
    const opacity = opacityOf(el);
    if (opacity < 0.01) continue;

    // Text painted with its background (a gradient clipped to the glyphs): each colour of the
    // gradient is a colour of the text.
    let fills = [parse(colour)];
    if (fills[0]?.alpha === 0 && style.backgroundClip === 'text') {
      fills = colours(style.backgroundImage);
      el.setAttribute('data-contrast-text-fill', '');
    }
    samples.push({
      element: describe(el),
      text: text.length > 24 ? `${text.slice(0, 24)}…` : text,
      fills: fills.filter(Boolean).map((f) => ({ rgb: f.rgb, alpha: f.alpha * opacity })),
      boxes: boxes.map((b) => ({ left: b.left, top: b.top, right: b.right, bottom: b.bottom })),
    });
  }
  return samples;
}

// Waits for the fonts and until no animation or transition runs, twice in a row (the page runs
// under reduced motion, which holds every one to a moment, but a change of scheme starts a
// transition of each colour, and an inherited one can start after its parent's). Nothing here
// waits on the page's timers or frames, which a test's fake clock may hold.
export async function pageAtRest(page) {
  await page.evaluate(() => document.fonts.ready);
  const moving = () => page.evaluate(() => document.getAnimations().some((a) => a.playState === 'running' || a.pending));
  for (let calm = 0, tries = 0; calm < 2 && tries < 60; tries++) {
    await new Promise((done) => setTimeout(done, 50));
    calm = (await moving()) ? 0 : calm + 1;
  }
}

// The samples's share of ground pixels below which the reported ratio lies: a stray line or dot
// in the box does not decide, a ground mostly too close to the text does.
const QUANTILE = 0.1;

const hex = (rgb) => `#${rgb.slice(0, 3).map((v) => Math.round(v).toString(16).padStart(2, '0')).join('')}`;

// The samples of collectTexts with their contrast against the ground capture (a decoded PNG of
// the page with BARE_STYLE): { element, text, ratio, colour, ground }, the ratio taken against the
// ground pixels at the text's boxes (the lowest over a gradient text's colours).
export function rateTexts(samples, ground) {
  return samples
    .map(({ element, text, fills, boxes }) => {
      const seen = [];
      for (const box of boxes) {
        for (let y = Math.floor(box.top); y < Math.ceil(box.bottom) && y < ground.height; y++) {
          for (let x = Math.floor(box.left); x < Math.ceil(box.right) && x < ground.width; x++) {
            const behind = ground.at(x, y);
            for (const f of fills) seen.push({ ratio: contrastRatio(blend(f.rgb, f.alpha, behind), behind), fill: f, behind });
          }
        }
      }
      seen.sort((a, b) => a.ratio - b.ratio);
      const worst = seen[Math.floor(seen.length * QUANTILE)];
      if (!worst) return null;
      return {
        element,
        text,
        ratio: Math.round(worst.ratio * 100) / 100,
        // The text's colour (with its opacity) and the ground pixel the ratio was taken on.
        colour: `${hex(worst.fill.rgb)}${worst.fill.alpha < 1 ? ` at ${worst.fill.alpha.toFixed(2)}` : ''}`,
        ground: hex(worst.behind),
      };
    })
    .filter(Boolean);
}

// Every visible text of a playwright page, rated (see rateTexts), and the page's capture as it is.
export async function measureTexts(page) {
  await pageAtRest(page);
  const samples = await page.evaluate(collectTexts);
  const shot = await page.screenshot({ animations: 'disabled', caret: 'hide' });
  const bare = await page.addStyleTag({ content: BARE_STYLE });
  const ground = decodePng(await page.screenshot({ animations: 'disabled', caret: 'hide' }));
  await bare.evaluate((node) => node.remove());
  await page.evaluate(() => {
    for (const el of document.querySelectorAll('[data-contrast-text-fill]')) el.removeAttribute('data-contrast-text-fill');
  });
  return { shot, texts: rateTexts(samples, ground) };
}
