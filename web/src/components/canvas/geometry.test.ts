import { describe, expect, it } from 'vitest';
import { exportPlan, textFont, tooLargeText } from './export-plan';
import { layer } from './layer-fixture.test-support';
import { bringToFront, duplicateOf, panelOrder, reorder, sendToBack, sizeToDisplay } from './layers';
import { outpaintedBox, outpaintPlan } from './outpaint';
import { computeResize } from './resize';
import type { HandleDir } from './types';
import { zoomAt, zoomFit } from './viewport';

describe('viewport', () => {
  it('fit in a 1160 × 800 viewport', () => {
    const two = [layer('a'), layer('b', { x: 900 })];
    expect(zoomFit(two, 1160, 800)).toEqual({ zoom: 1, panX: 80, panY: 350 });
    expect(zoomFit([], 1160, 800)).toEqual({ zoom: 1, panX: 0, panY: 0 });
  });

  it('zooming about a point keeps the world point under it, within 10 % to 500 %', () => {
    const view = { panX: 40, panY: -20, zoom: 1.5 };
    const next = zoomAt(view, 300, 200, 1.1);
    const world = (v: typeof view) => [(300 - v.panX) / v.zoom, (200 - v.panY) / v.zoom];
    expect(world(next)[0]).toBeCloseTo(world(view)[0]);
    expect(world(next)[1]).toBeCloseTo(world(view)[1]);
    expect(zoomAt(view, 0, 0, 100).zoom).toBe(5);
    expect(zoomAt(view, 0, 0, 0.001).zoom).toBe(0.1);
  });
});

describe('resize by handle', () => {
  const start = { x: 10, y: 20, width: 360, height: 270 };
  const aspect = 270 / 360;
  it.each<[string, HandleDir, number, number, number | undefined, object]>([
    ['south-east +90 keeps the aspect', 'se', 90, 0, aspect, { x: 10, y: 20, width: 450, height: 337.5 }],
    ['west +400 stops at 24 with the east edge fixed', 'w', 400, 0, aspect, { x: 346, y: 20, width: 24, height: 270 }],
    ['north-east keeps the bottom edge', 'ne', 90, 0, aspect, { x: 10, y: -47.5, width: 450, height: 337.5 }],
    ['north −30 grows upwards', 'n', 0, -30, aspect, { x: 10, y: -10, width: 360, height: 300 }],
    ['a text layer from a corner keeps no aspect', 'se', 90, 10, undefined, { x: 10, y: 20, width: 450, height: 280 }],
  ])('%s', (_name, handle, dx, dy, ratio, expected) => {
    expect(computeResize(handle, start, dx, dy, ratio)).toEqual(expected);
  });
});

describe('layer order', () => {
  const three = [layer('a', { zIndex: 1 }), layer('b', { zIndex: 2 }), layer('c', { zIndex: 3 })];

  it('dropping the last panel row onto the first makes it front-most and renumbers 3, 2, 1', () => {
    const next = reorder(three, 2, 0);
    expect(panelOrder(next).map((l) => [l.id, l.zIndex])).toEqual([
      ['a', 3],
      ['c', 2],
      ['b', 1],
    ]);
    expect(reorder(three, 0, 3)).toEqual(three);
  });

  it('send to back goes below zero and further each time; front goes above all', () => {
    const once = sendToBack(three, 'c');
    expect(once.find((l) => l.id === 'c')?.zIndex).toBe(-1);
    expect(sendToBack(once, 'b').find((l) => l.id === 'b')?.zIndex).toBe(-2);
    expect(bringToFront(three, 'a').find((l) => l.id === 'a')?.zIndex).toBe(4);
  });

  it('a duplicate sits 24 units down-right, in front of all', () => {
    const copy = duplicateOf([layer('a', { x: 10, y: 10 }), layer('b', { zIndex: 7 })], 'a', 'a-copy');
    expect(copy).toMatchObject({ x: 34, y: 34, zIndex: 8, url: 'a.png' });
    expect(copy?.id).not.toBe('a');
  });

  it.each([
    ['1024x1024', 360, 360],
    ['512x512', 360, 360],
    ['768x1024', 270, 360],
    ['1024x768', 360, 270],
  ])('a %s image is shown as %i × %i', (size, width, height) => {
    expect(sizeToDisplay(size)).toEqual({ width, height });
  });
});

describe('outpaint of a 1024 × 768 image shown as 360 × 270 at (0, 0)', () => {
  const shown = { x: 0, y: 0, width: 360, height: 270 };
  it.each([
    ['right', { width: 1536, height: 768, offsetX: 0, offsetY: 0 }, { x: 0, y: 0, width: 540, height: 270 }],
    ['left', { width: 1536, height: 768, offsetX: 512, offsetY: 0 }, { x: -180, y: 0, width: 540, height: 270 }],
    ['up', { width: 1024, height: 1152, offsetX: 0, offsetY: 384 }, { x: 0, y: -135, width: 360, height: 405 }],
    ['all', { width: 2048, height: 1536, offsetX: 512, offsetY: 384 }, { x: -180, y: -135, width: 720, height: 540 }],
  ] as const)('%s', (direction, source, box) => {
    const plan = outpaintPlan(1024, 768, direction);
    expect(plan).toMatchObject(source);
    expect(outpaintedBox(shown, plan)).toEqual(box);
  });

  it('a 1001-pixel image gets margins of 501', () => {
    expect(outpaintPlan(1001, 11, 'all')).toMatchObject({ width: 2003, offsetX: 501, height: 23, offsetY: 6 });
  });
});

describe('export', () => {
  it('bounds of the visible layers: 860 × 370, a hidden layer not widening it, drawn by z-index', () => {
    const plan = exportPlan([
      layer('front', { width: 360, height: 360, zIndex: 5 }),
      layer('back', { x: 500, y: 100, width: 360, height: 270, zIndex: 2 }),
      layer('hidden', { x: 5000, visible: false }),
    ]);
    expect(plan).toMatchObject({ originX: 0, originY: 0, width: 860, height: 370 });
    expect('layers' in plan && plan.layers.map((l) => l.id)).toEqual(['back', 'front']);
  });

  it.each([
    ['no visible layer', [layer('h', { visible: false })], '画布上没有可导出的图层'],
    ['a side over 16384', [layer('w', { width: 16385, height: 10 })], tooLargeText(16385, 10)],
    ['over 64 M pixels', [layer('big', { width: 9000, height: 9000 })], tooLargeText(9000, 9000)],
  ])('%s is refused', (_name, layers, error) => {
    expect(exportPlan(layers)).toEqual({ error });
  });

  it('fractional bounds round up and never fall below one pixel', () => {
    expect(exportPlan([layer('f', { x: 0.5, width: 10.2, height: 0 })])).toMatchObject({ width: 11, height: 1 });
  });

  it.each([
    [36, '25.2px'],
    [10, '12px'],
  ])('a text layer %i high is drawn in a %s font', (height, size) => {
    expect(textFont(height)).toBe(`600 ${size} -apple-system, BlinkMacSystemFont, 'SF Pro Display', 'PingFang SC', sans-serif`);
  });
});
