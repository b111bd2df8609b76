// Rules of the disk map screen that do not draw anything.

export const LARGEST_COUNT = 10;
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

// Colours dark enough for white labels in either look.
export const KIND_COLOURS = {
  folder: 'bg-blue-700',
  image: 'bg-emerald-700',
  video: 'bg-rose-700',
  audio: 'bg-amber-700',
  archive: 'bg-purple-700',
  document: 'bg-cyan-700',
  other: 'bg-slate-600',
  rest: 'bg-slate-500 dark:bg-slate-700',
};

// Each folder of the level shown gets a colour of its own, in order of size, so neighbouring
// folders never blend into one block; files keep the colour of their kind.
export const FOLDER_COLOURS = [
  'bg-blue-700',
  'bg-teal-700',
  'bg-fuchsia-700',
  'bg-orange-700',
  'bg-indigo-700',
  'bg-green-700',
  'bg-red-700',
  'bg-sky-700',
  'bg-violet-700',
  'bg-lime-800',
];

export function folderColours(children) {
  const folders = (children ?? []).filter((entry) => entry.kind === 'folder').sort((a, b) => b.size - a.size);
  return new Map(folders.map((entry, index) => [entry.name, FOLDER_COLOURS[index % FOLDER_COLOURS.length]]));
}

export function tileColour(entry, colours) {
  if (entry.kind === 'folder') return colours.get(entry.name) ?? KIND_COLOURS.folder;
  return KIND_COLOURS[entryKind(entry)];
}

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

export function largestEntries(node, count = LARGEST_COUNT, order = 'size') {
  const entries = (node.children ?? []).filter((entry) => entry.kind !== 'rest').sort((a, b) => b.size - a.size);
  return orderedEntries(entries, order).slice(0, count);
}

// The record the large-file tab lists (the finder's own fields).
export function largeFileRecord(path, entry) {
  return { path, size: entry.apparent_size, size_mb: entry.apparent_size / 1048576 };
}

// The tree with `size` holding the sizes chosen: on disk (the core's `size`, as du counts) or
// apparent (`apparent_size`, as du --apparent-size). The on-disk size is kept as `disk_size`, so
// a tree already switched switches back.
export function withSizes(node, kind) {
  const diskSize = node.disk_size ?? node.size;
  return {
    ...node,
    disk_size: diskSize,
    size: kind === 'apparent' ? (node.apparent_size ?? diskSize) : diskSize,
    children: node.children ? node.children.map((child) => withSizes(child, kind)) : node.children,
  };
}

// The page reads an opened export whole before handing it to the core: past this it is left to
// the command line, which reads it piece by piece.
export const LARGEST_OPENED_FILE = 64 * 1024 * 1024;

// "+1.2 GB", "-40 KB", "0 B"; null when the change is unknown.
export function growthText(growth, format) {
  if (typeof growth !== 'number') return null;
  if (growth === 0) return format(0);
  return `${growth > 0 ? '+' : '-'}${format(Math.abs(growth))}`;
}

// "14 December" ("14 décembre"), with the year when it is not this one.
export function dayText(iso, language, now = new Date()) {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) return '';
  const options = { day: 'numeric', month: 'long' };
  if (date.getFullYear() !== now.getFullYear()) options.year = 'numeric';
  return date.toLocaleDateString(language === 'fr' ? 'fr-FR' : 'en-GB', options);
}

// Largest first, or grew most first (entries whose change is unknown after the others).
export function orderedEntries(entries, order) {
  if (order !== 'growth') return entries;
  const known = (entry) => typeof entry.growth === 'number';
  return [...entries].sort((a, b) => {
    if (known(a) !== known(b)) return known(a) ? -1 : 1;
    return known(a) ? b.growth - a.growth : b.size - a.size;
  });
}

// The file's bytes as base64, as the core's import takes them.
export function toBase64(bytes) {
  let text = '';
  const step = 0x8000;
  for (let at = 0; at < bytes.length; at += step) {
    text += String.fromCharCode(...bytes.subarray(at, at + step));
  }
  return btoa(text);
}
