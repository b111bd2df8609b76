import { afterEach, describe, expect, it } from 'vitest';
import { currentLanguage, t } from './i18n.js';
import { texts } from './texts.js';

const GROUPS = [
  'sidebar',
  'dashboard',
  'cleaner',
  'optimizer',
  'malware',
  'browser',
  'diskmap',
  'help',
  'confirm',
  'common',
  'categories',
  'duplicates',
  'largeFiles',
  'guard',
  'schedule',
  'keep',
  'allowed',
  'history',
  'settings',
];

describe('text lookup', () => {
  afterEach(() => {
    texts.en.dashboard.title = 'System Overview';
  });

  it.each([
    [null, 'Aperçu Système'],
    ['fr', 'Aperçu Système'],
    ['en', 'System Overview'],
    ['de', 'Aperçu Système'],
    ['toString', 'Aperçu Système'],
    ['', 'Aperçu Système'],
  ])('appLanguage %j shows %s', (code, text) => {
    if (code !== null) localStorage.setItem('appLanguage', code);
    expect(t('dashboard.title')).toBe(text);
  });

  it('reads the language again on every lookup', () => {
    expect(t('sidebar.help')).toBe('Aide');
    localStorage.setItem('appLanguage', 'en');
    expect(t('sidebar.help')).toBe('Help');
    expect(currentLanguage()).toBe('en');
  });

  it.each(['dashboard.nothing', 'nothing.title', 'dashboard', 'dashboard.title.more', 'dashboard.constructor', ''])(
    'a name without a text shows itself: %j',
    (key) => {
      expect(t(key)).toBe(key);
    },
  );

  it('an empty text shows its key', () => {
    localStorage.setItem('appLanguage', 'en');
    texts.en.dashboard.title = '';
    expect(t('dashboard.title')).toBe('dashboard.title');
  });
});

describe('text table', () => {
  it('holds the same groups and keys in both languages, every text non-empty', () => {
    for (const lang of ['fr', 'en']) expect(Object.keys(texts[lang])).toEqual(GROUPS);
    for (const group of GROUPS) {
      expect(Object.keys(texts.en[group])).toEqual(Object.keys(texts.fr[group]));
      for (const lang of ['fr', 'en']) {
        for (const [key, text] of Object.entries(texts[lang][group])) {
          expect(typeof text === 'string' && text.trim() !== '', `${lang} ${group}.${key}`).toBe(true);
        }
      }
    }
  });
});
