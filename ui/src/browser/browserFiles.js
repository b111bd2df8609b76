// Rules of the browser-cleaning screen, as data plus small pure functions.

const BROWSER_WORDS = ['browser', 'cache', 'cookies', 'history'];

export const HISTORY_SHOWN = 5;
export const SCAN_FAILED = 'Failed to scan';
export const CLEAN_FAILED = 'Échec du nettoyage';
export const NOTHING_TO_CLEAN = 'Aucun fichier à nettoyer';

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

export function browserTotals(categories) {
  return {
    files: categories.reduce((sum, entry) => sum + (Number(entry.files_count) || 0), 0),
    bytes: categories.reduce((sum, entry) => sum + (Number(entry.space_to_free) || 0), 0),
  };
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
    operation: 'Nettoyage navigateur',
    files_deleted: Number(deleted) || 0,
    space_freed: Number(freed) || 0,
    timestamp: now.toISOString(),
    status: 'success',
  };
}
