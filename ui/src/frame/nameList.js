import { t } from './i18n.js';
import { middleCut } from './middleCut.js';
import { readablePath } from './readablePath.js';

// "Firefox, Chromium, Thunderbird and 2 more": the first few names, and how many are not named.
export const NAMES_SHOWN = 3;

export function nameList(names, shown = NAMES_SHOWN) {
  const list = [...names];
  if (list.length <= shown) return list.join(', ');
  const rest = list.length - shown;
  const key = rest === 1 ? 'confirm.andOneMore' : 'confirm.andMore';
  return t(key, { names: list.slice(0, shown).join(', '), count: rest });
}

// Paths as a question shows them: readable, cut in the middle so the file name stays whole.
// Two copies of one file share their name, so the folder is shown too.
export const QUESTION_PATH_SHOWN = 60;

export function pathNames(paths) {
  return [...paths].map((path) => middleCut(readablePath(String(path)), QUESTION_PATH_SHOWN));
}
