import { afterEach, describe, expect, it, vi } from 'vitest';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { askFirstFigures, firstFiguresIn, takeFirstFigures } from './firstFigures.js';

describe('waiting for the first figures before the first render', () => {
  afterEach(() => {
    takeFirstFigures();
    vi.useRealTimers();
  });

  it.each([
    ['figures', (answer) => answer.resolve({ large_files_count: 3 })],
    ['a failure', (answer) => answer.reject('Impossible de trouver le répertoire home')],
  ])('ends as soon as %s come in, long before the bound', async (_, settle) => {
    vi.useFakeTimers();
    const answer = deferred();
    fakeBridge({ analyze_disk_cmd: () => answer.promise });
    askFirstFigures();
    let over = false;
    firstFiguresIn(10_000).then(() => (over = true));
    settle(answer);
    await vi.advanceTimersByTimeAsync(0);
    expect(over).toBe(true);
  });

  it('ends at the bound when the answer is slow, and the answer still serves the first load', async () => {
    vi.useFakeTimers();
    const answer = deferred();
    fakeBridge({ analyze_disk_cmd: () => answer.promise });
    askFirstFigures();
    let over = false;
    firstFiguresIn(150).then(() => (over = true));
    await vi.advanceTimersByTimeAsync(149);
    expect(over).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(over).toBe(true);
    const first = takeFirstFigures();
    expect(first.settled).toBeNull();
    answer.resolve({ large_files_count: 3 });
    await expect(first.answer).resolves.toEqual({ large_files_count: 3 });
  });

  it('ends at once when nothing was asked', async () => {
    await expect(firstFiguresIn(10_000)).resolves.toBeUndefined();
  });
});
