import { t } from '../frame/i18n.js';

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
  return t('optimizer.killQuestion', { name: hog.name, pid: hog.pid });
}

export function killFailure(error) {
  return t('optimizer.killFailed', { text: error });
}

// Brivantor's own processes (the program and its web view) are never offered: ending them would
// close the window the user is looking at.
export function withoutOwnProcesses(hogs, own) {
  if (!own || own.size === 0) return hogs;
  return hogs.filter((hog) => !own.has(hog.pid));
}

// The name a person knows an entry by: the entry's own name when the core gives it, else its id.
export function startupName(program) {
  return program.display_name || program.name;
}

// Every row sharing the name follows: the core switches entries by name, not by row.
export function markEnabled(programs, name, enabled) {
  return programs.map((program) => (program.name === name ? { ...program, enabled } : program));
}

// Only the person's own processes can be ended from here; the others are shown read-only.
export function canEnd(hog) {
  return hog.access === 'own';
}

// The question before switching an entry off, and what it adds for pieces of the desktop and
// entries of every user.
export function disableQuestion(program) {
  const name = startupName(program);
  const lines = [t('optimizer.disableQuestion', { name })];
  if (program.desktop_service) lines.unshift(t('optimizer.disableDesktopService', { name }));
  if (program.system_wide) lines.push(t('optimizer.disableSystemWide'));
  return lines;
}
