import { describe, expect, it } from 'vitest';
import { nameList } from './nameList.js';

describe('names with how many more', () => {
  it.each([
    ['fr', ['Firefox'], 'Firefox'],
    ['fr', ['Firefox', 'Chromium', 'Spotify'], 'Firefox, Chromium, Spotify'],
    ['fr', ['Firefox', 'Chromium', 'Spotify', 'Vignettes'], 'Firefox, Chromium, Spotify et 1 autre'],
    ['en', ['A', 'B', 'C', 'D', 'E'], 'A, B, C and 2 more'],
  ])('%s %j', (language, names, text) => {
    localStorage.setItem('appLanguage', language);
    expect(nameList(names)).toBe(text);
  });
});
