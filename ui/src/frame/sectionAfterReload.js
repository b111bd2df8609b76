import { readItem, removeItem, writeItem } from './storage.js';

// A reload (a language change) starts the page again: the person comes back to the screen that
// asked for it, not to the dashboard. Kept for this window's session only.
const KEY = 'sectionAfterReload';

export function comeBackAfterReload(section) {
  writeItem(KEY, section, 'session');
}

// Read as often as asked (a strict render reads twice); forgotten once the page stands.
export function sectionAfterReload(fallback) {
  return readItem(KEY, 'session') ?? fallback;
}

export function forgetSectionAfterReload() {
  removeItem(KEY, 'session');
}
