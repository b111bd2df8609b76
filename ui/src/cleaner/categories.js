// Rules of the system-cleaning tab, as data plus small pure functions.

// The browser category belongs to the browser screen; this tab shows every other one.
export const HIDDEN_CATEGORY = 'browser';

// Cleaner command of each category; a category without one is skipped by a run.
export const CLEANERS = {
  temp: 'clean_temp_files_cmd',
  logs: 'clean_log_files_cmd',
  cache: 'clean_app_cache_cmd',
};

export const NOTHING_TICKED = 'Please select at least one category to clean';

// Insertion order matters: a run cleans the ticked categories in the order they entered.
export function startSelection() {
  return new Map([
    ['temp', true],
    ['logs', true],
    ['cache', true],
  ]);
}

export function shownCategories(result) {
  return (result?.categories ?? []).filter((entry) => entry.category !== HIDDEN_CATEGORY);
}

// Keeps every earlier choice; a category met for the first time starts unticked.
export function mergeSelection(selection, result) {
  const fresh = shownCategories(result).filter((entry) => !selection.has(entry.category));
  if (fresh.length === 0) return selection;
  const next = new Map(selection);
  for (const entry of fresh) next.set(entry.category, false);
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

// "app_cache" -> "App Cache"
export function categoryLabel(name) {
  return name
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
