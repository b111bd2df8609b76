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
