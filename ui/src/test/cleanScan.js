// Builds a scan answer as the core writes it from a few files per category, in the core's order.
const DESCRIPTIONS = {
  temp: 'System temp directories',
  browser: 'Chrome, Firefox, Safari',
  logs: 'Old system logs',
  cache: 'Application caches',
};

// The core's category rows (list_cleaning_categories_cmd) as it answers them today.
export const CATEGORY_ROWS = [
  { category: 'temp', groups: ['system'], title_key: 'categories.temp', description_key: '' },
  {
    category: 'browser',
    groups: ['browser'],
    title_key: 'categories.browser',
    description_key: 'browser.browserAbout',
  },
  { category: 'logs', groups: ['system'], title_key: 'categories.logs', description_key: '' },
  {
    category: 'cache',
    groups: ['system', 'browser'],
    title_key: 'categories.cache',
    description_key: 'browser.cacheAbout',
  },
];

export function cleanScan(byCategory = {}, order = ['temp', 'browser', 'logs', 'cache']) {
  const categories = [];
  const files = [];
  for (const category of order) {
    const listed = (byCategory[category] ?? []).map(([path, size]) => ({
      path,
      size,
      category,
      modified: '2026-01-01T00:00:00Z',
    }));
    files.push(...listed);
    categories.push({
      category,
      files_count: listed.length,
      space_to_free: listed.reduce((sum, file) => sum + file.size, 0),
      description: DESCRIPTIONS[category] ?? category,
      icon: '',
    });
  }
  return {
    total_files: files.length,
    total_space: files.reduce((sum, file) => sum + file.size, 0),
    categories,
    files,
  };
}

// n files of one category, each 4096 bytes.
export function manyFiles(n, folder = '/home/u/.cache/big') {
  return Array.from({ length: n }, (_, i) => [`${folder}/file-${i}.tmp`, 4096]);
}

// The core's cleaner definitions (list_cleaners_cmd), a few of each group.
const DEFINITIONS = [
  ['firefox', 'Firefox', 'Firefox', 'browsers', 'browser', ['cache', 'crash_reports']],
  ['chromium', 'Chromium', 'Chromium', 'browsers', 'browser', ['cache']],
  ['thunderbird', 'Thunderbird', 'Thunderbird', 'communication', 'cache', ['cache']],
  ['vscode', 'Visual Studio Code', 'Visual Studio Code', 'development', 'cache', ['cache', 'logs']],
  ['spotify', 'Spotify', 'Spotify', 'media', 'cache', ['cache']],
  ['thumbnails', 'Vignettes', 'Thumbnails', 'desktop', 'cache', ['cache']],
  ['apt', 'Paquets APT', 'APT packages', 'system', 'cache', ['archives'], true],
  ['temporary_files', 'Fichiers temporaires', 'Temporary files', 'system', 'temp', ['files']],
  ['other_caches', 'Autres caches', 'Other caches', 'system', 'cache', ['cache']],
  ['other_logs', 'Autres journaux', 'Other logs', 'system', 'logs', ['logs']],
];
const ROW_LABELS = {
  cache: ['Cache', 'Cache'],
  crash_reports: ['Rapports de plantage', 'Crash reports'],
  logs: ['Journaux', 'Logs'],
  archives: ['Archives', 'Archives'],
  files: ['Fichiers', 'Files'],
};

export const CLEANER_LIST = {
  cleaners: DEFINITIONS.map(([id, fr, en, group, category, rows, needsRoot = false]) => ({
    id,
    label: { fr, en },
    group,
    category,
    needs_root: needsRoot,
    found: true,
    running: false,
    rows: rows.map((row) => ({ id: `${id}.${row}`, label: { fr: ROW_LABELS[row][0], en: ROW_LABELS[row][1] } })),
  })),
  groups: ['browsers', 'communication', 'development', 'media', 'desktop', 'system'],
  notes: [],
};

// A running application's note as the core words it.
export function runningNote(id, fr, en) {
  return { code: 'application_running', cleaner: id, fr, en };
}

// A scan answer as the core writes it from the files of each application's rows:
// { firefox: { cache: [[path, size]] } }. A path listed under two rows is two records, as the core
// lists it; `unique_*` count it once.
const CATEGORY_ORDER = ['temp', 'browser', 'logs', 'cache'];

export function cleanerScan(apps = {}, { running = [], notes = [] } = {}) {
  const cleaners = [];
  const files = [];
  for (const [id, rows] of Object.entries(apps)) {
    const category = CLEANER_LIST.cleaners.find((definition) => definition.id === id)?.category ?? 'cache';
    const entry = { id, files_count: 0, space_to_free: 0, running: running.includes(id), rows: [] };
    for (const [row, listed] of Object.entries(rows)) {
      const size = listed.reduce((sum, [, bytes]) => sum + bytes, 0);
      entry.rows.push({ id: `${id}.${row}`, files_count: listed.length, space_to_free: size });
      entry.files_count += listed.length;
      entry.space_to_free += size;
      for (const [path, bytes] of listed) {
        files.push({ path, size: bytes, category, modified: '2026-01-01T00:00:00Z', cleaner: `${id}.${row}` });
      }
    }
    cleaners.push(entry);
  }
  files.sort((a, b) => CATEGORY_ORDER.indexOf(a.category) - CATEGORY_ORDER.indexOf(b.category));
  const categories = CATEGORY_ORDER.map((category) => {
    const of = files.filter((file) => file.category === category);
    return {
      category,
      files_count: of.length,
      space_to_free: of.reduce((sum, file) => sum + file.size, 0),
      description: DESCRIPTIONS[category],
      icon: '',
    };
  });
  const unique = new Map(files.map((file) => [file.path, file.size]));
  return {
    total_files: files.length,
    total_space: files.reduce((sum, file) => sum + file.size, 0),
    categories,
    files,
    unique_files: unique.size,
    unique_bytes: [...unique.values()].reduce((sum, size) => sum + size, 0),
    cleaners,
    notes,
  };
}
