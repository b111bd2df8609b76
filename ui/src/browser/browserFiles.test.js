import { describe, expect, it } from 'vitest';
import { historyEntry, tileGradient } from './browserFiles.js';

describe('tile colour', () => {
  it.each([
    ['Chrome', 'yellow'],
    ['chromium', 'yellow'],
    ['firefox', 'orange'],
    ['edge', 'blue'],
    ['Safari', 'cyan'],
    ['epiphany', 'purple'],
  ])('%s -> %s', (name, colour) => {
    expect(tileGradient(name)).toContain(`from-${colour}-`);
  });
});

describe('history entry', () => {
  it('records the clean answer with the time of creation', () => {
    const now = new Date('2026-03-01T10:20:30.456Z');
    expect(historyEntry({ files_deleted: 4, space_freed: 2048, cleaners: [] }, now)).toEqual({
      id: String(now.getTime()),
      files_deleted: 4,
      space_freed: 2048,
      timestamp: '2026-03-01T10:20:30.456Z',
      status: 'success',
    });
  });
});
