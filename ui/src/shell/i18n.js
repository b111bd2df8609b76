import { texts } from './texts.js';
import { LANGUAGE_KEY } from './settings.js';
import { readItem } from './storage.js';

// The language is read on every lookup; a change reaches the screens through a page reload.
export function currentLanguage() {
  const code = readItem(LANGUAGE_KEY) ?? 'fr';
  return Object.hasOwn(texts, code) ? code : 'fr';
}

// A missing or empty text shows its own key, so a gap in the table is visible, not blank.
export function t(key) {
  let node = texts[currentLanguage()];
  for (const part of key.split('.')) {
    if (node === null || typeof node !== 'object' || !Object.hasOwn(node, part)) return key;
    node = node[part];
  }
  return typeof node === 'string' && node !== '' ? node : key;
}
