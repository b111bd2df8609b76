import { describe, expect, it } from 'vitest';
import { categoryLabel } from './categories.js';
import { CATEGORY_ROWS } from '../test/cleanScan.js';

const THUMBNAILS = { category: 'thumbnails', groups: ['system'], title_key: '', description_key: '' };
const ROWS = [...CATEGORY_ROWS, THUMBNAILS];

describe('category names', () => {
  it.each([
    ['temp', 'Fichiers temporaires'],
    ['cache', 'Caches des applications'],
    ['app_cache', 'App Cache'],
    ['old_system_logs', 'Old System Logs'],
  ])('%s is labelled %s', (name, label) => {
    expect(categoryLabel(name, ROWS)).toBe(label);
  });
});
