import { describe, expect, it } from 'vitest';
import { cleanScanPercent, cleanScanStep } from './progress.js';

const steps = (events) =>
  events.reduce((progress, [category, status]) => cleanScanStep(progress, { category, status }), null);

describe('cleaning scan progress', () => {
  it.each([
    ['nothing reported yet', [], 4, 0],
    [
      'one of four done, the next running',
      [
        ['temp', 'scanning'],
        ['temp', 'done'],
        ['browser', 'scanning'],
      ],
      4,
      37.5,
    ],
    ['one of five done: the count is the core rows', [['temp', 'done']], 5, 20],
    [
      'rows not known yet: what was reported counts',
      [
        ['temp', 'done'],
        ['logs', 'scanning'],
      ],
      0,
      75,
    ],
    [
      'more reported than listed never passes 100',
      [
        ['a', 'done'],
        ['b', 'done'],
        ['c', 'done'],
      ],
      2,
      100,
    ],
  ])('%s', (_, events, categories, percent) => {
    expect(cleanScanPercent(steps(events), categories)).toBe(percent);
  });
});
