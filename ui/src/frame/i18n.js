import { texts } from './texts.js';
import { LANGUAGE_KEY } from './settings.js';
import { readItem } from './storage.js';

// The window tells the page the system's language before any script runs ("fr" for a French
// locale, else "en"); outside the window there is none and the page starts in French.
const SYSTEM_LANGUAGE = '__brivantorSystemLanguage';

export function systemLanguage() {
  const code = typeof window === 'undefined' ? undefined : window[SYSTEM_LANGUAGE];
  return code === 'en' || code === 'fr' ? code : 'fr';
}

// A stored choice wins; without one the page follows the system. The language is read on every
// lookup; a change reaches the screens through a page reload.
export function currentLanguage() {
  const code = readItem(LANGUAGE_KEY) ?? systemLanguage();
  return Object.hasOwn(texts, code) ? code : 'fr';
}

const LOCALES = { fr: 'fr-FR', en: 'en-US' };

export function currentLocale() {
  return LOCALES[currentLanguage()];
}

// A missing or empty text shows its own key, so a gap in the table is visible, not blank.
// `{name}` in a text is replaced by vars.name.
export function t(key, vars) {
  let node = texts[currentLanguage()];
  for (const part of key.split('.')) {
    if (node === null || typeof node !== 'object' || !Object.hasOwn(node, part)) return key;
    node = node[part];
  }
  if (typeof node !== 'string' || node === '') return key;
  if (!vars) return node;
  return node.replace(/\{(\w+)\}/g, (whole, name) => (Object.hasOwn(vars, name) ? String(vars[name]) : whole));
}

// Counts and dates as the chosen language writes them.
export function formatNumber(value) {
  return (Number(value) || 0).toLocaleString(currentLocale());
}

export function formatDate(text) {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? '' : date.toLocaleString(currentLocale());
}

// A whole day ("samedi 13 décembre 2026"), from a date, in the chosen language (never the
// engine's own, which may differ from the page's).
export function formatDay(date) {
  return date.toLocaleDateString(currentLocale(), { dateStyle: 'full' });
}

// "1 fichier", "2 fichiers": the text of `key` + "One" for exactly one, else of `key`.
export function tCount(key, count, vars = {}) {
  const n = Number(count) || 0;
  return t(n === 1 ? `${key}One` : key, { ...vars, count: formatNumber(n) });
}
