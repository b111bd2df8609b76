// Rules of the duplicates screen, as small pure functions. A group's choice is the copy kept
// (`keep`, an index into its files) and the other copies left out of the action (`spared`): the
// copy kept and every copy inside a reference folder are never acted on, so no choice can select
// every copy of a group.

export const ACTIONS = ['trash', 'delete', 'hardlink'];
export const GROUPS_SHOWN = 100;

const time = (file) => {
  const value = Date.parse(file.modified);
  return Number.isNaN(value) ? 0 : value;
};

// Whether `path` lies in `folder` (or is it), by whole names.
export function liesIn(path, folder) {
  const base = folder.length > 1 ? folder.replace(/\/+$/, '') : folder;
  return path === base || path.startsWith(base === '/' ? '/' : `${base}/`);
}

function indexOfBest(files, better) {
  let best = 0;
  for (let i = 1; i < files.length; i += 1) if (better(files[i], files[best])) best = i;
  return best;
}

// The copy kept when nobody chose: one in a reference folder, else the oldest.
export function defaultKeep(group) {
  const reference = group.files.findIndex((file) => file.reference);
  if (reference >= 0) return reference;
  return indexOfBest(group.files, (a, b) => time(a) < time(b));
}

// The copy a rule keeps: 'oldest', 'newest', or 'folder' (the first copy in `folder`; a group
// with none there keeps its current choice). A reference copy is always kept first.
export function keepByRule(group, rule, folder, current) {
  const reference = group.files.findIndex((file) => file.reference);
  if (reference >= 0) return reference;
  if (rule === 'oldest') return indexOfBest(group.files, (a, b) => time(a) < time(b));
  if (rule === 'newest') return indexOfBest(group.files, (a, b) => time(a) > time(b));
  if (rule === 'folder' && folder) {
    const inFolder = group.files.findIndex((file) => liesIn(file.path, folder));
    if (inFolder >= 0) return inFolder;
  }
  return current;
}

export function initialChoices(groups) {
  return groups.map((group) => ({ keep: defaultKeep(group), spared: new Set() }));
}

export function applyRule(groups, choices, rule, folder) {
  return groups.map((group, i) => ({ keep: keepByRule(group, rule, folder, choices[i].keep), spared: new Set() }));
}

// Whether the person may tick the copy at `index` for the action.
export function canAct(group, choice, index) {
  return index !== choice.keep && !group.files[index].reference;
}

// The paths a group's choice acts on.
export function actedFiles(group, choice) {
  return group.files.filter((file, i) => canAct(group, choice, i) && !choice.spared.has(i));
}

// What happens to one copy: 'kept', 'reference' (kept, in a reference folder), 'left' (left out
// of the action) or the action itself.
export function fileFate(group, choice, index, action) {
  if (index === choice.keep) return 'kept';
  if (group.files[index].reference) return 'reference';
  return choice.spared.has(index) ? 'left' : action;
}

// The request for the core: one entry per group with something to act on, naming the copy kept.
export function resolveRequest(groups, choices, action) {
  const request = [];
  groups.forEach((group, i) => {
    const files = actedFiles(group, choices[i]).map((file) => file.path);
    if (files.length > 0) request.push({ files, keep: [group.files[choices[i].keep].path], action });
  });
  return request;
}

// What the action would take: how many files, their size and their paths, for its question.
export function selectionFigures(groups, choices) {
  let size = 0;
  const paths = [];
  groups.forEach((group, i) => {
    const acted = actedFiles(group, choices[i]);
    paths.push(...acted.map((file) => file.path));
    size += acted.length * (Number(group.size) || 0);
  });
  return { count: paths.length, size, paths };
}

// Failures the screen words itself, by their code, apart from the other failures.
const WORDED_FAILURES = { kept_changed: 'keptChanged', own_file: 'ownFiles' };

// Counts of a resolve answer's outcomes, and the bytes freed.
export function outcomeFigures(answer) {
  const figures = { done: 0, changed: 0, keptChanged: 0, ownFiles: 0, failed: 0, freed: Number(answer?.freed) || 0 };
  figures.trashed = (answer?.groups ?? []).some((group) => group.action === 'trash');
  for (const group of answer?.groups ?? []) {
    for (const file of group.files ?? []) {
      if (['trashed', 'deleted', 'linked', 'same_file'].includes(file.outcome)) figures.done += 1;
      else if (file.outcome === 'changed') figures.changed += 1;
      else if (Object.hasOwn(WORDED_FAILURES, file.error_code ?? '')) figures[WORDED_FAILURES[file.error_code]] += 1;
      else figures.failed += 1;
    }
  }
  return figures;
}

// The paths acted on, to take out of the groups shown; a group left with one copy goes.
export function withoutActed(groups, answer) {
  const gone = new Set();
  for (const group of answer?.groups ?? []) {
    for (const file of group.files ?? []) {
      if (['trashed', 'deleted', 'linked'].includes(file.outcome)) gone.add(file.path);
    }
  }
  return groups
    .map((group) => ({ ...group, files: group.files.filter((file) => !gone.has(file.path)) }))
    .filter((group) => group.files.length > 1)
    .map((group) => ({ ...group, wasted: group.size * (group.files.length - 1) }));
}

export function addFolder(folders, path) {
  const trimmed = path.trim();
  if (trimmed === '' || folders.includes(trimmed)) return folders;
  return [...folders, trimmed];
}
