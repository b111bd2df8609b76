import { readItem, writeItem } from './storage.js';

export const SETTINGS_KEY = 'appSettings';
export const LANGUAGE_KEY = 'appLanguage';

export const DEFAULT_SETTINGS = Object.freeze({
  theme: 'dark',
  autoScan: false,
  scanInterval: 24,
  safeMode: true,
  language: 'fr',
});

// Reads the stored settings record: { status: 'absent' }, { status: 'ok', record } or
// { status: 'invalid', error }. Only a JSON object counts as a record: a stored "null" or
// "[]" would otherwise crash every reader of its fields.
export function readStoredSettings() {
  const text = readItem(SETTINGS_KEY);
  if (text === null) return { status: 'absent' };
  try {
    const record = JSON.parse(text);
    if (record === null || typeof record !== 'object' || Array.isArray(record)) {
      throw new SyntaxError('the stored settings are not a JSON object');
    }
    return { status: 'ok', record };
  } catch (error) {
    return { status: 'invalid', error };
  }
}

// The record the settings screen starts from: a stored record replaces the defaults whole.
export function loadSettings() {
  const stored = readStoredSettings();
  if (stored.status === 'ok') return stored.record;
  if (stored.status === 'invalid') console.error('Error loading settings:', stored.error);
  return { ...DEFAULT_SETTINGS };
}

export function saveSettings(record) {
  writeItem(SETTINGS_KEY, JSON.stringify(record));
}

export function saveLanguage(code) {
  writeItem(LANGUAGE_KEY, code);
}
