import { describe, expect, it } from 'vitest';
import { middleCut } from './middleCut.js';

describe('a long path cut in its middle', () => {
  const LONG = '/home/someone/.cache/mozilla/firefox/abcd1234.default-release/cache2/entries/8F3A0B1C2D';

  it.each([
    ['a short path stays whole', '/tmp/a.tmp', 64, '/tmp/a.tmp'],
    ['the file name stays, the folder is cut', LONG, 40, '/home/someone/.cache/mozilla…/8F3A0B1C2D'],
    [
      'a Windows path keeps its name too',
      'C:\\Users\\someone\\AppData\\Local\\Temp\\unpacked\\setup-part.dat',
      30,
      'C:\\Users\\someo…\\setup-part.dat',
    ],
    ['a name longer than the room keeps its end', `/d/${'n'.repeat(80)}.bin`, 20, '/d/nnnnnn…nnnnnn.bin'],
  ])('%s', (_, path, max, cut) => {
    expect(middleCut(path, max)).toBe(cut);
    expect(middleCut(path, max).length).toBeLessThanOrEqual(max);
  });
});
