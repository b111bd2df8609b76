const UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

// 1536 -> "1.5 KB". Sizes beyond the last unit stay in TB rather than losing their unit.
export function formatBytes(bytes) {
  if (!bytes || bytes <= 0) return '0 B';
  let k = 0;
  while (k < UNITS.length - 1 && bytes >= 1024 ** (k + 1)) k += 1;
  const value = Math.round((bytes / 1024 ** k) * 100) / 100;
  return `${value} ${UNITS[k]}`;
}
