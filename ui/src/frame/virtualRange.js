// Which rows of a long list to draw: those inside the viewport plus a margin on each side, so
// a list of 100,000 files costs the same to draw as one of 30.
export function visibleRange({ scrollTop, viewportHeight, rowHeight, count, overscan }) {
  if (count <= 0) return { start: 0, end: 0 };
  const first = Math.floor(Math.max(0, scrollTop) / rowHeight);
  const shown = Math.ceil(Math.max(0, viewportHeight) / rowHeight);
  const start = Math.min(count, Math.max(0, first - overscan));
  const end = Math.min(count, first + shown + overscan);
  return { start, end: Math.max(start, end) };
}
