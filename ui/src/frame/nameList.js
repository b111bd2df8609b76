import { t } from './i18n.js';

// "Firefox, Chromium, Thunderbird and 2 more": the first few names, and how many are not named.
export const NAMES_SHOWN = 3;

export function nameList(names, shown = NAMES_SHOWN) {
  const list = [...names];
  if (list.length <= shown) return list.join(', ');
  const rest = list.length - shown;
  const key = rest === 1 ? 'confirm.andOneMore' : 'confirm.andMore';
  return t(key, { names: list.slice(0, shown).join(', '), count: rest });
}
