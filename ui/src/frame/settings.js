import { readItem, writeItem } from './storage.js';

export const SETTINGS_KEY = 'appSettings';
export const LANGUAGE_KEY = 'appLanguage';
// Session storage: the dashboard's banner asks the malware screen to start its quick scan.
export const AUTO_SCAN_FLAG = 'autoScanMalware';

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
// Without a record the language shown is the one the page speaks (the system's at first start).
export function loadSettings(language = DEFAULT_SETTINGS.language) {
  const stored = readStoredSettings();
  if (stored.status === 'ok') return stored.record;
  if (stored.status === 'invalid') console.error('Error loading settings:', stored.error);
  return { ...DEFAULT_SETTINGS, language };
}

export function saveSettings(record) {
  writeItem(SETTINGS_KEY, JSON.stringify(record));
}

export function saveLanguage(code) {
  writeItem(LANGUAGE_KEY, code);
}

// Safe mode promises that nothing is deleted from the window without a deliberate click: it is on
// when the record says so, and by default.
export function safeModeOn() {
  const stored = readStoredSettings();
  if (stored.status !== 'ok') return DEFAULT_SETTINGS.safeMode;
  return stored.record.safeMode === true;
}

// Told on the window when a question turned safe mode off or its notice turned it back on, so the
// frame can say so; detail: { safeMode }.
export const SAFE_MODE_CHANGED = 'brivantor-safe-mode-changed';

// Either way keeps every other field of the record as it is.
function setSafeMode(on) {
  const stored = readStoredSettings();
  const record = stored.status === 'ok' ? stored.record : { ...DEFAULT_SETTINGS };
  saveSettings({ ...record, safeMode: on });
  window.dispatchEvent(new CustomEvent(SAFE_MODE_CHANGED, { detail: { safeMode: on } }));
}

export function turnOffSafeMode() {
  setSafeMode(false);
}

export function turnOnSafeMode() {
  setSafeMode(true);
}
