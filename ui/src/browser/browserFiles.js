import { uniqueTotals } from '../cleaner/categories.js';

// Rules of the browser-cleaning screen, as data plus small pure functions.

const BROWSER_WORDS = ['browser', 'cache', 'cookies', 'history'];

export const HISTORY_SHOWN = 5;

// With the core's names this picks "browser" and "cache" (browser and application caches).
export function isBrowserCategory(name) {
  const lower = String(name).toLowerCase();
  return BROWSER_WORDS.some((word) => lower.includes(word));
}

export function browserCategories(result) {
  return (result?.categories ?? []).filter((entry) => isBrowserCategory(entry.category));
}

// A file can be listed twice (browser caches are met again under the application caches);
// each path is sent once.
export function browserPaths(result) {
  const paths = new Set();
  for (const file of result?.files ?? []) if (isBrowserCategory(file.category)) paths.add(file.path);
  return [...paths];
}

export function browserFilesOf(result, category) {
  return (result?.files ?? []).filter((file) => file.category === category);
}

// What a clean deletes: every browser and cache file, each path once.
export function browserFileTotals(result) {
  return uniqueTotals(result?.files, (file) => isBrowserCategory(file.category));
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
