// The ring's percentage is driven by time, not by the core: it creeps towards 99 and only
// reaches 100 when the watched operation ends.
export const TICK_MS = 100;
export const CEILING = 99;

export function nextPercent(current) {
  return Math.min(CEILING, current + Math.max((CEILING - current) / 20, 0.5));
}
