import { readStoredSettings } from './settings.js';

export const THEME_CHANGED = 'theme-changed';

// Dark unless a readable record asks for something else: "light" and "auto" both give light.
export function isDarkLook(stored) {
  if (stored.status !== 'ok') return true;
  return stored.record.theme === 'dark';
}

export function lookAtStart() {
  return isDarkLook(readStoredSettings());
}

// After a theme change an unreadable record leaves the look as it was (returns null).
export function lookAfterChange() {
  const stored = readStoredSettings();
  if (stored.status === 'invalid') {
    console.error('Error reading theme from settings:', stored.error);
    return null;
  }
  return isDarkLook(stored);
}

export function announceThemeChange() {
  window.dispatchEvent(new Event(THEME_CHANGED));
}
