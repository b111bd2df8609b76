// How the optimizer screen turns the core's answers into what it draws.

export const PERFORMANCE_PERIOD_MS = 30_000;

export const NO_PERFORMANCE = { cpu_usage: 0, memory_usage: 0, disk_usage: 0 };

// The core writes a figure it could not compute (a total of 0) as null.
function isFigure(value) {
  return typeof value === 'number' && Number.isFinite(value);
}

const GAUGE_COLOURS = [
  { below: 50, colour: 'from-green-500 to-emerald-500' },
  { below: 75, colour: 'from-yellow-500 to-orange-500' },
  { below: Infinity, colour: 'from-red-500 to-pink-500' },
];

export function gaugeColour(value) {
  const figure = isFigure(value) ? value : 0;
  return GAUGE_COLOURS.find((band) => figure < band.below).colour;
}

export function gaugeLabel(value) {
  return isFigure(value) ? `${value.toFixed(1)}%` : '—';
}

// The bar never spills out of its track, whatever the figure.
export function gaugeWidth(value) {
  return isFigure(value) ? Math.min(100, Math.max(0, value)) : 0;
}

export function oneDecimal(value) {
  return isFigure(value) ? value.toFixed(1) : '—';
}

export function killQuestion(hog) {
  return `Are you sure you want to kill "${hog.name}" (PID: ${hog.pid})?`;
}

export function killFailure(error) {
  return `Failed to kill process: ${error}`;
}

// Every row sharing the name goes: the core removes the value by name, not by row.
export function markDisabled(programs, name) {
  return programs.map((program) => (program.name === name ? { ...program, enabled: false } : program));
}
