// The records, newest first, grouped by the local day they started on.
export function dayKey(started) {
  const date = new Date(started);
  if (Number.isNaN(date.getTime())) return '';
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function groupByDay(records) {
  const days = [];
  for (const record of records) {
    const key = dayKey(record.started);
    const last = days[days.length - 1];
    if (last && last.day === key) last.records.push(record);
    else days.push({ day: key, records: [record] });
  }
  return days;
}

export const KINDS = ['scan', 'clean', 'delete', 'trash', 'quarantine', 'restore', 'allow'];

// The name an export is offered under: the day's date keeps several exports apart.
export function exportName(home, format, now = new Date()) {
  const separator = home.includes('\\') && !home.includes('/') ? '\\' : '/';
  return `${home.replace(/[\\/]+$/, '')}${separator}brivantor-history-${dayKey(now.toISOString())}.${format}`;
}

const capital = (words) =>
  String(words ?? '')
    .split(' ')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join('');

// The text keys of a record's kind and of who started it ("command line" -> byCommandLine).
export const kindKey = (kind) => `history.kind${capital(kind)}`;
export const whoKey = (who) => `history.by${capital(who)}`;
