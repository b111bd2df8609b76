import { describe, expect, it } from 'vitest';
import { readablePath } from './readablePath.js';

describe('readablePath', () => {
  it('shows escaped bytes as the characters they make', () => {
    expect(readablePath('/home/u/invoice\uFFFDff.com')).toBe('/home/u/invoice\uFFFD.com');
    expect(readablePath('/x/\uFFFDef\uFFFDbf\uFFFDbd.txt')).toBe('/x/\uFFFD.txt');
    expect(readablePath('/x/caf\uFFFDc3\uFFFDa9')).toBe('/x/caf\u00e9');
  });

  it('leaves plain paths and hand-typed marks alone', () => {
    expect(readablePath('/home/u/été.txt')).toBe('/home/u/été.txt');
    expect(readablePath('a\uFFFD.txt')).toBe('a\uFFFD.txt');
    expect(readablePath(null)).toBe(null);
  });
});
