import { currentLanguage, t } from '../frame/i18n.js';

// Rules of the screens that clean applications (the core's cleaner definitions), as data plus
// small pure functions. `listing` is the answer of list_cleaners_cmd, `result` the cleaning scan's.

export const BROWSERS_GROUP = 'browsers';
const GROUP_ORDER = ['browsers', 'communication', 'development', 'media', 'desktop', 'system'];

// A text the core gives in both languages, read in the page's; a missing one falls back to the
// other language, then to `fallback`.
export function localText(texts, fallback = '') {
  if (!texts || typeof texts !== 'object') return fallback;
  const language = currentLanguage();
  const other = language === 'fr' ? 'en' : 'fr';
  for (const code of [language, other]) if (typeof texts[code] === 'string' && texts[code] !== '') return texts[code];
  return fallback;
}

// "firefox.cache" belongs to "firefox"; the application ids never hold a dot.
export function applicationOf(rowId) {
  const text = String(rowId ?? '');
  const dot = text.indexOf('.');
  return dot < 0 ? text : text.slice(0, dot);
}

function fullRowId(applicationId, rowId) {
  return String(rowId).includes('.') ? String(rowId) : `${applicationId}.${rowId}`;
}

// The group ids in the core's order (its `groups`, as ids or as {id}), then any it left out.
export function groupOrder(listing) {
  const given = (listing?.groups ?? []).map((group) => (typeof group === 'string' ? group : group?.id)).filter(Boolean);
  return [...new Set([...given, ...GROUP_ORDER])];
}

export function groupLabel(id) {
  const key = `cleaner.group_${id}`;
  const text = t(key);
  return text === key ? String(id) : text;
}

// The applications the scan found, each joined with its definition, by group then in the core's
// order. One without a definition is left out: nothing is shown or cleaned under a guess.
export function foundApplications(result, listing) {
  const definitions = new Map((listing?.cleaners ?? []).map((definition) => [definition.id, definition]));
  const notes = result?.notes ?? [];
  const found = [];
  for (const entry of result?.cleaners ?? []) {
    const definition = definitions.get(entry.id);
    if (!definition) continue;
    const rowLabels = new Map((definition.rows ?? []).map((row) => [fullRowId(entry.id, row.id), row.label]));
    found.push({
      id: entry.id,
      label: localText(definition.label, entry.id),
      group: definition.group,
      needsRoot: definition.needs_root === true,
      running: entry.running === true,
      filesCount: Number(entry.files_count) || 0,
      spaceToFree: Number(entry.space_to_free) || 0,
      rows: (entry.rows ?? []).map((row) => {
        const id = fullRowId(entry.id, row.id);
        return {
          id,
          label: localText(rowLabels.get(id), id),
          filesCount: Number(row.files_count) || 0,
          spaceToFree: Number(row.space_to_free) || 0,
        };
      }),
      notes: notes.filter((note) => note?.cleaner === entry.id).map((note) => localText(note, note.code)),
    });
  }
  const order = groupOrder(listing);
  const rank = (app) => (order.includes(app.group) ? order.indexOf(app.group) : order.length);
  const position = new Map([...definitions.keys()].map((id, index) => [id, index]));
  return found.sort((a, b) => rank(a) - rank(b) || position.get(a.id) - position.get(b.id));
}

export function inBrowsersGroup(app) {
  return app.group === BROWSERS_GROUP;
}

// The applications of each group, groups in order, empty groups left out.
export function byGroup(apps) {
  const groups = [];
  for (const app of apps) {
    const last = groups[groups.length - 1];
    if (last?.id === app.group) last.apps.push(app);
    else groups.push({ id: app.group, apps: [app] });
  }
  return groups;
}

// The window never cleans a running application (the core would skip it) nor one that needs the
// administrator, so neither can be ticked.
export function tickable(app) {
  return !app.needsRoot && !app.running;
}

export function startSelection() {
  return new Map();
}

// The first answer ticks every application that can be ticked; later ones keep every earlier
// choice, and an application met for the first time starts unticked: nothing the person has not
// seen is cleaned.
export function mergeSelection(selection, apps) {
  const fresh = apps.filter((app) => tickable(app) && !selection.has(app.id));
  if (fresh.length === 0) return selection;
  const first = selection.size === 0;
  const next = new Map(selection);
  for (const app of fresh) next.set(app.id, first);
  return next;
}

export function toggled(selection, id) {
  const next = new Map(selection);
  next.set(id, !next.get(id));
  return next;
}

export function isTicked(selection, app) {
  return tickable(app) && selection.get(app.id) === true;
}

export function tickedApplications(apps, selection) {
  return apps.filter((app) => isTicked(selection, app));
}

// The files of each application, each path once within it, without the paths the person chose
// to keep; one pass over the answer, however many applications there are.
export function filesByApplication(result, kept = new Set()) {
  const byApp = new Map();
  for (const file of result?.files ?? []) {
    if (kept.has(file.path)) continue;
    const id = applicationOf(file.cleaner);
    if (!byApp.has(id)) byApp.set(id, new Map());
    const files = byApp.get(id);
    if (!files.has(file.path)) files.set(file.path, file);
  }
  return new Map([...byApp].map(([id, files]) => [id, [...files.values()]]));
}

export function filesOfApplication(result, id, kept = new Set()) {
  return filesByApplication(result, kept).get(id) ?? [];
}

// What a row of the core counted without listing a file (a job such as a store prune) has only
// the core's figures. `listed`: the rows that list at least one file, kept ones included.
function unlistedFigures(app, listed) {
  return app.rows
    .filter((row) => !listed.has(row.id))
    .reduce((sum, row) => ({ files: sum.files + row.filesCount, bytes: sum.bytes + row.spaceToFree }), {
      files: 0,
      bytes: 0,
    });
}

// The figures shown for each application and their total, so that what is shown adds up: a file
// that several applications list counts once, under the first ticked one in the order shown; an
// unticked application shows what it holds. The total is what the ticked ones would free.
export function figures(result, apps, selection, kept = new Set()) {
  const counted = new Set();
  const shown = new Map();
  const total = { files: 0, bytes: 0 };
  const listed = new Set((result?.files ?? []).map((file) => file.cleaner));
  const byApp = filesByApplication(result, kept);
  for (const app of apps) {
    const files = byApp.get(app.id) ?? [];
    const extra = unlistedFigures(app, listed);
    const ticked = isTicked(selection, app);
    const own = { files: extra.files, bytes: extra.bytes };
    const figure = { files: extra.files, bytes: extra.bytes };
    for (const file of files) {
      const size = Number(file.size) || 0;
      own.files += 1;
      own.bytes += size;
      if (ticked && counted.has(file.path)) continue;
      figure.files += 1;
      figure.bytes += size;
      if (ticked) counted.add(file.path);
    }
    shown.set(app.id, { ...figure, shared: own.files - figure.files });
    if (ticked) {
      total.files += figure.files;
      total.bytes += figure.bytes;
    }
  }
  return { shown, total };
}

// Everything the scan found, each file once, as the core counted it.
export function foundTotals(result) {
  return {
    files: Number(result?.unique_files ?? result?.total_files) || 0,
    bytes: Number(result?.unique_bytes ?? result?.total_space) || 0,
  };
}

// A clean's answer for the person: what it freed, and each application it left with the reason.
export function cleanReport(answer, apps) {
  const labels = new Map(apps.map((app) => [app.id, app.label]));
  const skipped = (answer?.cleaners ?? [])
    .filter((entry) => entry.skipped)
    .map((entry) => ({ id: entry.id, label: labels.get(entry.id) ?? entry.id, reason: entry.skipped }));
  const cleaned = (answer?.cleaners ?? [])
    .filter((entry) => !entry.skipped)
    .map((entry) => labels.get(entry.id) ?? entry.id);
  return {
    files: Number(answer?.files_deleted) || 0,
    bytes: Number(answer?.space_freed) || 0,
    cleaned,
    skipped,
    notes: (answer?.notes ?? []).map((note) => localText(note, note?.code ?? '')),
  };
}
