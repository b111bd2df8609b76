// Rules of the disk map screen that do not draw anything.

export const LARGEST_COUNT = 10;
// A map stopped before its end answers this status, with no tree.
export const CANCELLED = 'cancelled';
// Where the map hands files to the large-file tab (page session storage).
export const LARGE_FILE_HANDOFF = 'largeFileHandoff';

const KINDS = [
  ['image', ['jpg', 'jpeg', 'png', 'gif', 'webp', 'heic', 'bmp', 'tif', 'tiff', 'svg', 'raw', 'cr2', 'nef']],
  ['video', ['mp4', 'mkv', 'avi', 'mov', 'webm', 'm4v', 'wmv', 'flv', 'mpg', 'mpeg']],
  ['audio', ['mp3', 'flac', 'wav', 'ogg', 'm4a', 'aac', 'opus', 'wma']],
  ['archive', ['zip', 'tar', 'gz', 'tgz', 'xz', 'bz2', 'zst', '7z', 'rar', 'iso', 'img', 'deb', 'rpm', 'dmg', 'jar']],
  ['document', ['pdf', 'doc', 'docx', 'odt', 'xls', 'xlsx', 'ods', 'ppt', 'pptx', 'odp', 'txt', 'md', 'epub']],
];
const KIND_OF_EXTENSION = new Map(KINDS.flatMap(([kind, extensions]) => extensions.map((e) => [e, kind])));

// folder, rest, or for a file the family of its extension (image, video, ...; "other" otherwise).
export function entryKind(entry) {
  if (entry.kind !== 'file') return entry.kind;
  const dot = entry.name.lastIndexOf('.');
  if (dot <= 0) return 'other';
  return KIND_OF_EXTENSION.get(entry.name.slice(dot + 1).toLowerCase()) ?? 'other';
}

export const KIND_COLOURS = {
  folder: 'bg-blue-500/85 dark:bg-blue-600/80',
  image: 'bg-emerald-500/85 dark:bg-emerald-600/80',
  video: 'bg-rose-500/85 dark:bg-rose-600/80',
  audio: 'bg-amber-500/85 dark:bg-amber-600/80',
  archive: 'bg-purple-500/85 dark:bg-purple-600/80',
  document: 'bg-cyan-500/85 dark:bg-cyan-600/80',
  other: 'bg-slate-400/85 dark:bg-slate-500/80',
  rest: 'bg-slate-300 dark:bg-slate-700',
};

export function joinPath(folder, name) {
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

export function baseName(path) {
  const trimmed = path.length > 1 ? path.replace(/\/+$/, '') : path;
  return trimmed.slice(trimmed.lastIndexOf('/') + 1) || trimmed;
}

export function parentPath(path) {
  const slash = path.lastIndexOf('/');
  return slash <= 0 ? '/' : path.slice(0, slash);
}

// Share of `size` in `total`, as "12.3 %".
export function shareText(size, total) {
  if (!total) return '0 %';
  return `${((size / total) * 100).toFixed(1)} %`;
}

export function largestEntries(node, count = LARGEST_COUNT) {
  return (node.children ?? [])
    .filter((entry) => entry.kind !== 'rest')
    .sort((a, b) => b.size - a.size)
    .slice(0, count);
}

// The record the large-file tab lists (the finder's own fields).
export function largeFileRecord(path, entry) {
  return { path, size: entry.apparent_size, size_mb: entry.apparent_size / 1048576 };
}
