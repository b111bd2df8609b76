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
import { CATEGORY_ROWS, cleanScan } from '../test/cleanScan.js';

const THUMBNAILS = { category: 'thumbnails', groups: ['system'], title_key: '', description_key: '' };
const ROWS = [...CATEGORY_ROWS, THUMBNAILS];

describe('selection', () => {
  it('ticks nothing before the first answer, then every category the answer lists, in its order', () => {
    expect(tickedCategories(startSelection())).toEqual([]);
    const selection = mergeSelection(startSelection(), cleanScan({}, ['temp', 'browser', 'logs', 'cache']), ROWS);
    expect(tickedCategories(selection)).toEqual(['temp', 'logs', 'cache']);
  });

  it('keeps earlier choices across scans; a new category starts unticked and runs after the first three', () => {
    let selection = toggled(mergeSelection(startSelection(), cleanScan(), ROWS), 'logs');
    selection = mergeSelection(selection, cleanScan({}, ['temp', 'browser', 'thumbnails', 'logs', 'cache']), ROWS);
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
    const selection = mergeSelection(startSelection(), cleanScan(), ROWS);
    expect(mergeSelection(selection, cleanScan(), ROWS)).toBe(selection);
  });
});

describe('categories shown on the system tab', () => {
  it('are those of the system group, in the core order', () => {
    expect(shownCategories(cleanScan(), ROWS).map((entry) => entry.category)).toEqual(['temp', 'logs', 'cache']);
    expect(shownCategories(null, ROWS)).toEqual([]);
    // Before the rows are known nothing is shown, so nothing is ticked under a guess.
    expect(shownCategories(cleanScan(), [])).toEqual([]);
  });

  it.each([
    ['temp', 'Fichiers temporaires'],
    ['cache', 'Caches des applications'],
    ['app_cache', 'App Cache'],
    ['old_system_logs', 'Old System Logs'],
  ])('%s is labelled %s', (name, label) => {
    expect(categoryLabel(name, ROWS)).toBe(label);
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

  it('over the rows shown leave the browser row out', () => {
    expect(shownTotals(scan, ROWS)).toEqual({ files: 3, bytes: 157 });
    expect(shownTotals(cleanScan({ browser: [['/c/only', 9]] }), ROWS)).toEqual({ files: 0, bytes: 0 });
  });

  it('of a run are those of the ticked categories only', () => {
    const selection = new Map([
      ['temp', false],
      ['cache', true],
    ]);
    expect(tickedTotals(scan, selection)).toEqual({ files: 2, bytes: 150 });
  });
});
