import { useCallback, useEffect, useState } from 'react';
import { loadSettings, saveLanguage, saveSettings } from '../frame/settings.js';
import { THEME_CHANGED, announceThemeChange } from '../frame/look.js';
import { reloadPage } from '../frame/page.js';
import { currentLanguage } from '../frame/i18n.js';
import { comeBackAfterReload } from '../frame/sectionAfterReload.js';

// Every change is stored at once and whole; there is no save button.
export function useSettings() {
  const [settings, setSettings] = useState(() => loadSettings(currentLanguage()));

  useEffect(() => {
    const reread = () => setSettings(loadSettings(currentLanguage()));
    window.addEventListener(THEME_CHANGED, reread);
    return () => window.removeEventListener(THEME_CHANGED, reread);
  }, []);

  const change = useCallback(
    (field, value) => {
      const next = { ...settings, [field]: value };
      setSettings(next);
      saveSettings(next);
      if (field === 'language') {
        saveLanguage(value);
        comeBackAfterReload('settings');
        reloadPage();
      } else if (field === 'theme') {
        announceThemeChange();
      }
    },
    [settings],
  );

  return { settings, change };
}

// The interval field keeps the leading whole number of what was typed; nothing usable is null.
export function parseInterval(text) {
  const value = Number.parseInt(text, 10);
  return Number.isNaN(value) ? null : value;
}
