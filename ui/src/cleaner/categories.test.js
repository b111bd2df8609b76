import { describe, expect, it } from 'vitest';
import {
  categoryLabel,
  mergeSelection,
  runReport,
  shownCategories,
  startSelection,
  tickedCategories,
  toggled,
} from './categories.js';
import { cleanScan } from '../test/cleanScan.js';

describe('selection', () => {
  it('starts with temp, logs and cache ticked, in that order', () => {
    expect(tickedCategories(startSelection())).toEqual(['temp', 'logs', 'cache']);
  });

  it('keeps earlier choices across scans; a new category starts unticked and runs after the first three', () => {
    let selection = toggled(startSelection(), 'logs');
    selection = mergeSelection(selection, cleanScan({}, ['temp', 'browser', 'thumbnails', 'logs', 'cache']));
    expect([...selection]).toEqual([
      ['temp', true],
      ['logs', false],
      ['cache', true],
      ['thumbnails', false],
    ]);
    selection = toggled(selection, 'thumbnails');
    expect(tickedCategories(selection)).toEqual(['temp', 'cache', 'thumbnails']);
  });

  it('returns the same selection when the scan brings nothing new', () => {
    const selection = startSelection();
    expect(mergeSelection(selection, cleanScan())).toBe(selection);
  });
});

describe('categories shown on the system tab', () => {
  it('leave out only the browser category, in the core order', () => {
    expect(shownCategories(cleanScan()).map((entry) => entry.category)).toEqual(['temp', 'logs', 'cache']);
    expect(shownCategories(null)).toEqual([]);
  });

  it.each([
    ['temp', 'Temp'],
    ['app_cache', 'App Cache'],
    ['old_system_logs', 'Old System Logs'],
  ])('%s is labelled %s', (name, label) => {
    expect(categoryLabel(name)).toBe(label);
  });
});

describe('run report', () => {
  it('sums files and bytes of the cleaners that answered', () => {
    const report = runReport([
      { category: 'temp', files_deleted: 3, space_freed: 1000 },
      { category: 'cache', files_deleted: 2, space_freed: 24 },
    ]);
    expect(report).toEqual({ files: 5, bytes: 1024, categories: ['temp', 'cache'] });
  });
});
