// Rules of the large-file finder tab, as small pure functions.

import { readItem, removeItem } from '../frame/storage.js';
import { formatNumber, t } from '../frame/i18n.js';
import { LARGE_FILE_HANDOFF } from '../diskmap/entries.js';

export const SEARCH_LIMIT = 100;
const GB = 1024 ** 3;

export function searchLabel(searching, searchedOnce) {
  if (searching) return t('largeFiles.searching');
  return searchedOnce ? t('largeFiles.searchAgain') : t('largeFiles.search');
}

// The selection is a set of paths kept in the order of ticking.
export function togglePath(selection, path) {
  const next = new Set(selection);
  if (next.has(path)) next.delete(path);
  else next.add(path);
  return next;
}

// Ticked only when every listed file is selected. Paths ticked before a re-search stay in the
// selection, so comparing sizes alone would tick the box over a listed row that is not ticked.
export function allListedSelected(files, selection) {
  return files.length > 0 && files.every((file) => selection.has(file.path));
}

export function headerToggled(files, selection) {
  return allListedSelected(files, selection) ? new Set() : new Set(files.map((file) => file.path));
}

export function deletionMessage({ deleted, freed }) {
  return t('largeFiles.deleted', { count: formatNumber(deleted), size: ((Number(freed) || 0) / GB).toFixed(2) });
}

// Refusals the page words itself, by their code, in the person's language; the core's own words
// for the rest.
const WORDED_REASONS = { own_file: 'largeFiles.reasonOwnFile', kept: 'largeFiles.reasonKept' };

function reasonOf(row) {
  const key = Object.hasOwn(WORDED_REASONS, row?.error_code ?? '') ? WORDED_REASONS[row.error_code] : null;
  return key ? t(key) : row?.error;
}

// Files that could not be moved are named by the first reason given.
export function trashMessage({ trashed, size, failed }) {
  const moved = t('largeFiles.trashed', { count: formatNumber(trashed), size: ((Number(size) || 0) / GB).toFixed(2) });
  if (!Array.isArray(failed) || failed.length === 0) return moved;
  return t('largeFiles.trashFailed', { count: formatNumber(failed.length), text: reasonOf(failed[0]) });
}

export function deletionFailure(text) {
  return t('largeFiles.deleteFailed', { text });
}

// The size of every file a search listed, by path, so a file ticked before a search that no longer
// lists it still counts in the question.
export function rememberSizes(sizes, files) {
  const next = new Map(sizes);
  for (const file of files ?? []) next.set(file.path, Number(file.size) || 0);
  return next;
}

// The total the ticked files hold, or null when one of them was never listed with its size.
export function selectedSize(sizes, selection) {
  let total = 0;
  for (const path of selection) {
    if (!sizes.has(path)) return null;
    total += sizes.get(path);
  }
  return total;
}

// What acting on the selection came to, as the tab shows it: its text, and whether all went well
// (told by the answer, never read back from the text).
export function actionNotice(toTrash, outcome) {
  if (!toTrash) return { text: deletionMessage(outcome), ok: true };
  const failed = Array.isArray(outcome?.failed) ? outcome.failed.length : 0;
  return { text: trashMessage(outcome), ok: failed === 0 };
}

export function sizeText(sizeMb) {
  return `${(Number(sizeMb) || 0).toFixed(2)} MB`;
}

// Files another screen handed over (the disk map): the list the tab opens with. Reading leaves
// them in place, so a render that React drops and starts again (as it may when the screen's
// script has just loaded) still finds them; the shown screen forgets them.
export function readHandedFiles() {
  const text = readItem(LARGE_FILE_HANDOFF, 'session');
  if (text === null) return null;
  try {
    const files = JSON.parse(text);
    if (!Array.isArray(files)) return null;
    const valid = files.filter((file) => typeof file?.path === 'string' && Number.isFinite(file?.size_mb));
    return valid.length > 0 ? valid : null;
  } catch {
    return null;
  }
}

export function forgetHandedFiles() {
  removeItem(LARGE_FILE_HANDOFF, 'session');
}
