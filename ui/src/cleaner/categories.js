import { t } from '../frame/i18n.js';

// The core's cleaning categories (list_cleaning_categories_cmd): the scan walks them one after the
// other, and its progress names them.

export function rowOf(rows, category) {
  return (rows ?? []).find((row) => row.category === category);
}

// The name a person reads for a category key, by its row's text key; a key without a row (or
// whose text is missing) reads as itself, "app_cache" as "App Cache".
export function categoryLabel(name, rows) {
  const key = rowOf(rows, name)?.title_key;
  const text = key ? t(key) : key;
  if (key && text !== key) return text;
  return String(name)
    .replaceAll('_', ' ')
    .split(' ')
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(' ');
}
