import { describe, expect, it } from 'vitest';
import { REST_NAME, layoutTreemap } from './treemap.js';

const RECT = { x: 0, y: 0, w: 1000, h: 600 };
const EPS = 1e-6;

const file = (name, size) => ({ name, kind: 'file', size, apparent_size: size, files: 1, folders: 0, children: null });
const folder = (name, size, files = 2, folders = 1) => ({
  name,
  kind: 'folder',
  size,
  apparent_size: size,
  files,
  folders,
  children: [],
});

function overlaps(a, b) {
  return a.x + a.w > b.x + EPS && b.x + b.w > a.x + EPS && a.y + a.h > b.y + EPS && b.y + b.h > a.y + EPS;
}

function checkLayout(rects, rect, minArea) {
  const total = rects.reduce((sum, r) => sum + r.entry.size, 0);
  const scale = (rect.w * rect.h) / total;
  const tooSmall = rects.filter((r) => r.w * r.h < minArea - EPS).map((r) => r.entry.name);
  expect(tooSmall).toEqual([]);
  for (const r of rects) {
    // Inside the area, proportional to size, and large enough to see.
    expect(r.x).toBeGreaterThanOrEqual(rect.x - EPS);
    expect(r.y).toBeGreaterThanOrEqual(rect.y - EPS);
    expect(r.x + r.w).toBeLessThanOrEqual(rect.x + rect.w + EPS);
    expect(r.y + r.h).toBeLessThanOrEqual(rect.y + rect.h + EPS);
    expect(r.w * r.h).toBeCloseTo(r.entry.size * scale, 3);
  }
  const overlapping = [];
  for (let i = 0; i < rects.length; i += 1) {
    for (let j = i + 1; j < rects.length; j += 1) {
      if (overlaps(rects[i], rects[j])) overlapping.push(`${rects[i].entry.name}/${rects[j].entry.name}`);
    }
  }
  expect(overlapping).toEqual([]);
  // The rectangles tile the whole area.
  expect(rects.reduce((sum, r) => sum + r.w * r.h, 0)).toBeCloseTo(rect.w * rect.h, 3);
}

describe('layoutTreemap', () => {
  const cases = [
    { label: 'a few even sizes', sizes: [6, 6, 4, 3, 2, 2, 1] },
    {
      label: 'one giant and many crumbs',
      leftOut: true,
      sizes: [1e12, ...Array.from({ length: 200 }, (_, i) => 1000 + i)],
    },
    { label: 'a single entry', sizes: [42] },
    { label: 'powers of two', sizes: Array.from({ length: 30 }, (_, i) => 2 ** i) },
    { label: 'many equal', sizes: Array.from({ length: 500 }, () => 7) },
  ];
  for (const { label, sizes, leftOut } of cases) {
    it(`keeps areas proportional with no overlap: ${label}`, () => {
      const entries = sizes.map((size, i) => file(`f${i}`, size));
      const minArea = 400;
      const rects = layoutTreemap(entries, RECT, minArea);
      checkLayout(rects, RECT, minArea);
      const drawnSize = rects.reduce((sum, r) => sum + r.entry.size, 0);
      // Only a fold too small to draw is left out.
      expect(drawnSize).toBe(leftOut ? sizes[0] : sizes.reduce((a, b) => a + b, 0));
    });
  }

  it('folds what is too small into one "…" entry that sums it', () => {
    const entries = [folder('big', 9000, 10, 3), file('mid', 900), file('tiny', 40), folder('dust', 30, 4, 2)];
    const rects = layoutTreemap(entries, { x: 0, y: 0, w: 100, h: 100 }, 50);
    const names = rects.map((r) => r.entry.name);
    expect(names).toEqual(['big', 'mid', REST_NAME]);
    const rest = rects[2].entry;
    expect(rest).toMatchObject({ kind: 'rest', size: 70, files: 5, folders: 3 });
    checkLayout(rects, { x: 0, y: 0, w: 100, h: 100 }, 50);
  });

  it('merges the core\'s own "…" with what it folds', () => {
    const coreRest = {
      name: REST_NAME,
      kind: 'rest',
      size: 30,
      apparent_size: 30,
      files: 3,
      folders: 1,
      children: null,
    };
    const entries = [file('a', 5000), file('b', 4900), file('c', 45), coreRest];
    const rects = layoutTreemap(entries, { x: 0, y: 0, w: 100, h: 100 }, 50);
    expect(rects.map((r) => r.entry.name)).toEqual(['a', 'b', REST_NAME]);
    expect(rects[2].entry).toMatchObject({ size: 75, files: 4, folders: 1 });
    checkLayout(rects, { x: 0, y: 0, w: 100, h: 100 }, 50);
  });

  it('leaves out a fold too small to draw and never folds a large entry to grow it', () => {
    const entries = [file('a', 6000), file('b', 3990), file('crumb', 10)];
    const rects = layoutTreemap(entries, { x: 0, y: 0, w: 100, h: 100 }, 50);
    expect(rects.map((r) => r.entry.name)).toEqual(['a', 'b']);
    checkLayout(rects, { x: 0, y: 0, w: 100, h: 100 }, 50);
  });

  it('draws nothing for an empty folder or one whose files take no space', () => {
    expect(layoutTreemap([], RECT, 10)).toEqual([]);
    expect(layoutTreemap([file('empty', 0)], RECT, 10)).toEqual([]);
  });

  it('keeps rectangles near square', () => {
    const rects = layoutTreemap(
      Array.from({ length: 40 }, (_, i) => file(`f${i}`, 100 + i * 37)),
      RECT,
      1,
    );
    for (const r of rects) expect(Math.max(r.w / r.h, r.h / r.w)).toBeLessThan(6);
  });
});
