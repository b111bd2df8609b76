import { describe, expect, it } from 'vitest';
import {
  categoryLabel,
  mergeSelection,
  runReport,
  shownTotals,
  tickedTotals,
  uniqueTotals,
  shownCategories,
  startSelection,
  tickedCategories,
  toggled,
} from './categories.js';
import { cleanScan } from '../test/cleanScan.js';

describe('selection', () => {
  it('ticks nothing before the first answer, then every category the answer lists, in its order', () => {
    expect(tickedCategories(startSelection())).toEqual([]);
    const selection = mergeSelection(startSelection(), cleanScan({}, ['temp', 'browser', 'logs', 'cache']));
    expect(tickedCategories(selection)).toEqual(['temp', 'logs', 'cache']);
  });

  it('keeps earlier choices across scans; a new category starts unticked and runs after the first three', () => {
    let selection = toggled(mergeSelection(startSelection(), cleanScan()), 'logs');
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
    const selection = mergeSelection(startSelection(), cleanScan());
    expect(mergeSelection(selection, cleanScan())).toBe(selection);
  });
});

describe('categories shown on the system tab', () => {
  it('leave out only the browser category, in the core order', () => {
    expect(shownCategories(cleanScan()).map((entry) => entry.category)).toEqual(['temp', 'logs', 'cache']);
    expect(shownCategories(null)).toEqual([]);
  });

  it.each([
    ['temp', 'Fichiers temporaires'],
    ['cache', 'Caches des applications'],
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

describe('totals shown', () => {
  const scan = cleanScan({
    browser: [['/c/chrome/f1', 100]],
    cache: [
      ['/c/chrome/f1', 100],
      ['/c/app/x', 50],
    ],
    temp: [['/t/a', 7]],
  });

  it('count a file that two categories found once', () => {
    expect(uniqueTotals(scan.files)).toEqual({ files: 3, bytes: 157 });
  });

  it('over the rows shown leave the hidden browser row out', () => {
    expect(shownTotals(scan)).toEqual({ files: 3, bytes: 157 });
    expect(shownTotals(cleanScan({ browser: [['/c/only', 9]] }))).toEqual({ files: 0, bytes: 0 });
  });

  it('of a run are those of the ticked categories only', () => {
    const selection = new Map([
      ['temp', false],
      ['cache', true],
    ]);
    expect(tickedTotals(scan, selection)).toEqual({ files: 2, bytes: 150 });
  });
});
