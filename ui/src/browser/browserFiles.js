// Rules of the browser-cleaning screen, as data plus small pure functions.

export const HISTORY_SHOWN = 5;

// Tile colour by the browser an id names.
const TILES = [
  ['chrom', 'from-yellow-400 to-yellow-600'],
  ['firefox', 'from-orange-400 to-orange-600'],
  ['edge', 'from-blue-400 to-blue-600'],
  ['safari', 'from-cyan-400 to-cyan-600'],
];
const OTHER_TILE = 'from-purple-400 to-purple-600';

export function tileGradient(name) {
  const lower = String(name).toLowerCase();
  return TILES.find(([word]) => lower.includes(word))?.[1] ?? OTHER_TILE;
}

// One line of the screen's history, from the clean's answer.
export function historyEntry({ files_deleted: deleted, space_freed: freed } = {}, now = new Date()) {
  return {
    id: String(now.getTime()),
    files_deleted: Number(deleted) || 0,
    space_freed: Number(freed) || 0,
    timestamp: now.toISOString(),
    status: 'success',
  };
}
