import { inGroup, uniqueTotals } from '../cleaner/categories.js';

// Rules of the browser-cleaning screen, as data plus small pure functions.

export const HISTORY_SHOWN = 5;

// The screen takes the categories whose core row names its group (today the browser and the
// application caches); `rows` are the core's category rows.
export const BROWSER_GROUP = 'browser';

export function isBrowserCategory(name, rows) {
  return inGroup(rows, name, BROWSER_GROUP);
}

export function browserCategories(result, rows) {
  return (result?.categories ?? []).filter((entry) => isBrowserCategory(entry.category, rows));
}

// A file can be listed twice (browser caches are met again under the application caches);
// each path is sent once.
export function browserPaths(result, rows) {
  const paths = new Set();
  for (const file of result?.files ?? []) if (isBrowserCategory(file.category, rows)) paths.add(file.path);
  return [...paths];
}

export function browserFilesOf(result, category) {
  return (result?.files ?? []).filter((file) => file.category === category);
}

// What a clean deletes: every browser and cache file, each path once.
export function browserFileTotals(result, rows) {
  return uniqueTotals(result?.files, (file) => isBrowserCategory(file.category, rows));
}

// Tile colour by the browser a category name mentions.
const TILES = [
  ['chrome', 'from-yellow-400 to-yellow-600'],
  ['firefox', 'from-orange-400 to-orange-600'],
  ['edge', 'from-blue-400 to-blue-600'],
  ['safari', 'from-cyan-400 to-cyan-600'],
];
const OTHER_TILE = 'from-purple-400 to-purple-600';

export function tileGradient(name) {
  const lower = String(name).toLowerCase();
  return TILES.find(([word]) => lower.includes(word))?.[1] ?? OTHER_TILE;
}

export function historyEntry({ deleted, freed }, now = new Date()) {
  return {
    id: String(now.getTime()),
    files_deleted: Number(deleted) || 0,
    space_freed: Number(freed) || 0,
    timestamp: now.toISOString(),
    status: 'success',
  };
}
