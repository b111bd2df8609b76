import { t } from '../frame/i18n.js';

// Rules of the system-cleaning tab, as data plus small pure functions.

// The browser category belongs to the browser screen; this tab shows every other one.
export const HIDDEN_CATEGORY = 'browser';

// The categories come from the core's scan answer, so a category it gains needs no change here.
// Before the first answer nothing is known, so nothing is ticked. Insertion order matters: a run
// cleans the ticked categories in the order they entered.
export function startSelection() {
  return new Map();
}

export function shownCategories(result) {
  return (result?.categories ?? []).filter((entry) => entry.category !== HIDDEN_CATEGORY);
}

// The first answer ticks every category it lists. After that every earlier choice is kept, and a
// category met for the first time starts unticked: nothing the person has not seen is cleaned.
export function mergeSelection(selection, result) {
  const fresh = shownCategories(result).filter((entry) => !selection.has(entry.category));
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

// The name a person reads for a category key; an unknown key reads as itself, "app_cache" as
// "App Cache".
const NAMED = ['temp', 'browser', 'logs', 'cache'];

export function categoryLabel(name) {
  if (NAMED.includes(name)) return t(`categories.${name}`);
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
export function shownTotals(result) {
  return uniqueTotals(result?.files, (file) => file.category !== HIDDEN_CATEGORY);
}

export function tickedTotals(result, selection) {
  const ticked = new Set(tickedCategories(selection));
  return uniqueTotals(result?.files, (file) => ticked.has(file.category));
}
