// The schedule automatic scanning stands for: the core's one quick-scan job.
export const QUICK_SCAN_SCHEDULE = 'brivantor-scan-quick';
export const MOST_HOURS = 168;

export function validInterval(hours) {
  return Number.isInteger(hours) && hours >= 1 && hours <= MOST_HOURS;
}

// Hours between runs of a listed schedule, when it has an interval in hours; null otherwise.
export function scheduleHours(row) {
  return row?.period === 'hours' && validInterval(row.hours) ? row.hours : null;
}
