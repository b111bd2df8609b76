import { describe, expect, it } from 'vitest';
import { formatBytes } from './formatBytes.js';

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1234567, '1.18 MB'],
    [1_073_741_824, '1 GB'],
    [500_000_000_000, '465.66 GB'],
    [1.5 * 1024 ** 4, '1.5 TB'],
    [1024 ** 5, '1024 TB'],
  ])('%d bytes -> %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it('rounds half up to two decimals', () => {
    // 1.125 KB exactly: half up gives 1.13, banker's rounding would give 1.12
    expect(formatBytes(1152)).toBe('1.13 KB');
    expect(formatBytes(1024 + 1024 * 0.999)).toBe('2 KB');
  });
});
