import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, renderHook } from '@testing-library/react';
import { nextPercent } from './progress.js';
import { useTimedProgress } from './useTimedProgress.js';

describe('nextPercent', () => {
  it.each([
    [0, 4.95],
    [50, 52.45],
    [90, 90.5],
    [98.8, 99],
    [99, 99],
  ])('%d -> %d', (current, next) => {
    expect(nextPercent(current)).toBeCloseTo(next, 10);
  });
});

describe('useTimedProgress', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('starts at 0, creeps up every 100 ms, stays at or below 99 and ends at 100', () => {
    const { result, rerender } = renderHook(({ running }) => useTimedProgress(running), {
      initialProps: { running: true },
    });
    expect(result.current).toBe(0);
    act(() => vi.advanceTimersByTime(100));
    expect(result.current).toBeCloseTo(4.95, 10);
    act(() => vi.advanceTimersByTime(60_000));
    expect(result.current).toBe(99);

    rerender({ running: false });
    expect(result.current).toBe(100);
    expect(vi.getTimerCount()).toBe(0);

    rerender({ running: true });
    expect(result.current).toBe(0);
  });

  it('stays at 0 before its operation ever ran', () => {
    const { result } = renderHook(() => useTimedProgress(false));
    act(() => vi.advanceTimersByTime(1000));
    expect(result.current).toBe(0);
  });

  it('stops its timer when the screen goes away', () => {
    const { unmount } = renderHook(() => useTimedProgress(true));
    expect(vi.getTimerCount()).toBe(1);
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});
