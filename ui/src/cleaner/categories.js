import { t } from '../frame/i18n.js';

// Rules of the system-cleaning tab, as data plus small pure functions.

// The core's category rows (list_cleaning_categories_cmd) say which screens show a category:
// this tab shows those of the "system" group.
export const SYSTEM_GROUP = 'system';

export function rowOf(rows, category) {
  return (rows ?? []).find((row) => row.category === category);
}

export function inGroup(rows, category, group) {
  return rowOf(rows, category)?.groups?.includes(group) === true;
}

// The categories come from the core's scan answer, so a category it gains needs no change here.
// Before the first answer nothing is known, so nothing is ticked. Insertion order matters: a run
// cleans the ticked categories in the order they entered.
export function startSelection() {
  return new Map();
}

export function shownCategories(result, rows) {
  return (result?.categories ?? []).filter((entry) => inGroup(rows, entry.category, SYSTEM_GROUP));
}

// The first answer ticks every category it lists. After that every earlier choice is kept, and a
// category met for the first time starts unticked: nothing the person has not seen is cleaned.
export function mergeSelection(selection, result, rows) {
  const fresh = shownCategories(result, rows).filter((entry) => !selection.has(entry.category));
  if (fresh.length === 0) return selection;
  const first = selection.size === 0;
  const next = new Map(selection);
  for (const entry of fresh) next.set(entry.category, first);
  return next;
}

export function toggled(selection, category) {
  const next = new Map(selection);
  next.set(category, !next.get(category));
  return next;
}

export function tickedCategories(selection) {
  return [...selection].filter(([, ticked]) => ticked).map(([category]) => category);
}

// The name a person reads for a category key, by its row's text key; a key without a row (or
// whose text is missing) reads as itself, "app_cache" as "App Cache".
export function categoryLabel(name, rows) {
  const key = rowOf(rows, name)?.title_key;
  const text = key ? t(key) : key;
  if (key && text !== key) return text;
  return String(name)
    .replaceAll('_', ' ')
    .split(' ')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}

export function filesOfCategory(result, category) {
  return (result?.files ?? []).filter((file) => file.category === category);
}

// What one run freed, summed over the cleaners that answered.
export function runReport(outcomes) {
  return {
    files: outcomes.reduce((sum, outcome) => sum + (Number(outcome.files_deleted) || 0), 0),
    bytes: outcomes.reduce((sum, outcome) => sum + (Number(outcome.space_freed) || 0), 0),
    categories: outcomes.map((outcome) => outcome.category),
  };
}

// A file found by two categories (a browser cache under the application caches) is one file on
// disk: it is counted once.
export function uniqueTotals(files, keep = () => true) {
  const seen = new Set();
  let bytes = 0;
  for (const file of files ?? []) {
    if (!keep(file) || seen.has(file.path)) continue;
    seen.add(file.path);
    bytes += Number(file.size) || 0;
  }
  return { files: seen.size, bytes };
}

// What the shown rows add up to, and what a run of the ticked categories would delete.
export function shownTotals(result, rows) {
  return uniqueTotals(result?.files, (file) => inGroup(rows, file.category, SYSTEM_GROUP));
}

export function tickedTotals(result, selection) {
  const ticked = new Set(tickedCategories(selection));
  return uniqueTotals(result?.files, (file) => ticked.has(file.category));
}
