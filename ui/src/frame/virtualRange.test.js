import { describe, expect, it } from 'vitest';
import { visibleRange } from './virtualRange.js';

describe('visibleRange', () => {
  const base = { viewportHeight: 360, rowHeight: 36, overscan: 5 };
  it.each([
    ['top of a long list', { scrollTop: 0, count: 100_000 }, { start: 0, end: 15 }],
    ['scrolled to the middle', { scrollTop: 36_000, count: 100_000 }, { start: 995, end: 1015 }],
    ['scrolled past the end', { scrollTop: 36 * 100_000, count: 100_000 }, { start: 99_995, end: 100_000 }],
    ['a list shorter than the viewport', { scrollTop: 0, count: 3 }, { start: 0, end: 3 }],
    ['an empty list', { scrollTop: 0, count: 0 }, { start: 0, end: 0 }],
    ['a negative scroll (elastic overscroll)', { scrollTop: -50, count: 100 }, { start: 0, end: 15 }],
  ])('%s', (_, input, expected) => {
    expect(visibleRange({ ...base, ...input })).toEqual(expected);
  });
});
