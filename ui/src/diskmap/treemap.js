// Squarified treemap: rectangles whose areas are proportional to sizes, laid out row by row so
// that each stays as close to a square as the sizes allow. Entries too small to see or to click
// are folded into one "…" rectangle rather than drawn as slivers.

export const REST_NAME = '…';

// The worst aspect ratio of a row of `areas` laid along a side of length `side`.
function worstRatio(areas, side) {
  let sum = 0;
  let max = 0;
  let min = Infinity;
  for (const area of areas) {
    sum += area;
    if (area > max) max = area;
    if (area < min) min = area;
  }
  const sideSquared = side * side;
  const sumSquared = sum * sum;
  return Math.max((sideSquared * max) / sumSquared, sumSquared / (sideSquared * min));
}

// Lays one row along the shorter side of `free` and returns the space left beside it.
function placeRow(row, free, out) {
  const sum = row.reduce((total, entry) => total + entry.area, 0);
  if (free.w >= free.h) {
    const width = Math.min(free.w, sum / free.h);
    let y = free.y;
    row.forEach((entry, index) => {
      const last = index === row.length - 1;
      const height = last ? free.y + free.h - y : entry.area / width;
      out.push({ entry: entry.entry, x: free.x, y, w: width, h: height });
      y += height;
    });
    return { x: free.x + width, y: free.y, w: free.w - width, h: free.h };
  }
  const height = Math.min(free.h, sum / free.w);
  let x = free.x;
  row.forEach((entry, index) => {
    const last = index === row.length - 1;
    const width = last ? free.x + free.w - x : entry.area / height;
    out.push({ entry: entry.entry, x, y: free.y, w: width, h: height });
    x += width;
  });
  return { x: free.x, y: free.y + height, w: free.w, h: free.h - height };
}

function squarify(weighted, rect) {
  const out = [];
  let free = { ...rect };
  let row = [];
  for (const item of weighted) {
    const side = Math.min(free.w, free.h);
    if (
      row.length === 0 ||
      worstRatio(
        [...row, item].map((e) => e.area),
        side,
      ) <=
        worstRatio(
          row.map((e) => e.area),
          side,
        )
    ) {
      row.push(item);
    } else {
      free = placeRow(row, free, out);
      row = [item];
    }
  }
  if (row.length > 0) placeRow(row, free, out);
  return out;
}

function restOf(entries) {
  const rest = { name: REST_NAME, kind: 'rest', size: 0, apparent_size: 0, files: 0, folders: 0, children: null };
  for (const entry of entries) {
    rest.size += entry.size;
    rest.apparent_size += entry.apparent_size ?? 0;
    rest.files += entry.files ?? 0;
    rest.folders += (entry.folders ?? 0) + (entry.kind === 'folder' ? 1 : 0);
  }
  return rest;
}

// entries: nodes of the core's tree ({name, kind, size, ...}); rect: {x, y, w, h}; minArea: the
// smallest area drawn. Answers the rectangles, largest first, each {entry, x, y, w, h}; the
// entries too small are folded into one "…" entry (merged with the core's own "…", if any),
// itself drawn only when large enough. Entries of size 0 take no space and are folded.
export function layoutTreemap(entries, rect, minArea) {
  const total = entries.reduce((sum, entry) => sum + Math.max(0, entry.size), 0);
  const area = rect.w * rect.h;
  if (total <= 0 || area <= 0) return [];
  const scale = area / total;
  const sorted = entries
    .filter((entry) => entry.kind !== 'rest')
    .sort((a, b) => b.size - a.size || (a.name < b.name ? -1 : 1));
  const folded = entries.filter((entry) => entry.kind === 'rest');
  while (sorted.length > 0 && sorted[sorted.length - 1].size * scale < minArea) folded.push(sorted.pop());
  const drawn = sorted.map((entry) => ({ entry, area: entry.size * scale }));
  if (folded.length > 0) {
    const rest = folded.length === 1 && folded[0].kind === 'rest' ? folded[0] : restOf(folded);
    if (rest.size * scale >= minArea) drawn.push({ entry: rest, area: rest.size * scale });
  }
  if (drawn.length === 0) return [];
  // A fold too small to draw is left out; what is drawn shares the whole area in proportion.
  const drawnTotal = drawn.reduce((sum, item) => sum + item.area, 0);
  for (const item of drawn) item.area *= area / drawnTotal;
  drawn.sort((a, b) => b.area - a.area);
  return squarify(drawn, rect);
}
