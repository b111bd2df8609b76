import { describe, expect, it } from 'vitest';
import { browserCategories, browserPaths, historyEntry, isBrowserCategory, tileGradient } from './browserFiles.js';
import { CATEGORY_ROWS, cleanScan } from '../test/cleanScan.js';

// A category of the Cleaner screen whose key holds a word the browsers' categories hold too.
const PACKAGE_CACHE = { category: 'package_cache', groups: ['system'], title_key: '', description_key: '' };
const ROWS = [...CATEGORY_ROWS, PACKAGE_CACHE];

describe('browser categories', () => {
  it.each([
    ['browser', true],
    ['cache', true],
    ['temp', false],
    ['logs', false],
    ['package_cache', false],
    ['firefox_history', false],
  ])('%s -> %s, as its row says', (name, expected) => {
    expect(isBrowserCategory(name, ROWS)).toBe(expected);
  });

  it('are the browser and cache categories of a core scan', () => {
    const result = cleanScan({}, ['temp', 'browser', 'logs', 'cache', 'package_cache']);
    expect(browserCategories(result, ROWS).map((entry) => entry.category)).toEqual(['browser', 'cache']);
    expect(browserCategories(result, [])).toEqual([]);
  });

  it('send every path of both categories once, whatever the other categories hold', () => {
    const result = cleanScan(
      {
        temp: [['/tmp/a.tmp', 1]],
        browser: [['/c/chrome/Cache/f1', 10]],
        logs: [['/s/x.log', 2]],
        cache: [
          ['/c/chrome/Cache/f1', 10],
          ['/c/app/cache.bin', 5],
        ],
        package_cache: [['/var/cache/apt/archives/x.deb', 7]],
      },
      ['temp', 'browser', 'logs', 'cache', 'package_cache'],
    );
    expect(browserPaths(result, ROWS)).toEqual(['/c/chrome/Cache/f1', '/c/app/cache.bin']);
  });
});

describe('tile colour', () => {
  it.each([
    ['Chrome', 'yellow'],
    ['firefox_cache', 'orange'],
    ['edge', 'blue'],
    ['Safari', 'cyan'],
    ['browser', 'purple'],
  ])('%s -> %s', (name, colour) => {
    expect(tileGradient(name)).toContain(`from-${colour}-`);
  });
});

describe('history entry', () => {
  it('records the deletion answer with the time of creation', () => {
    const now = new Date('2026-03-01T10:20:30.456Z');
    expect(historyEntry({ deleted: 4, freed: 2048 }, now)).toEqual({
      id: String(now.getTime()),
      files_deleted: 4,
      space_freed: 2048,
      timestamp: '2026-03-01T10:20:30.456Z',
      status: 'success',
    });
  });
});
