import { Globe } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { motion, riseIn } from '../frame/motion.js';
import { formatNumber, t } from '../frame/i18n.js';
import { categoryLabel, rowOf } from '../cleaner/categories.js';
import { tileGradient } from './browserFiles.js';

// The core's description names browsers it may not have looked at; the screen says what is there
// when the category's row names a text for it.
function describe(entry, rows) {
  const key = rowOf(rows, entry.category)?.description_key;
  const text = key ? t(key) : key;
  return key && text !== key ? text : entry.description;
}

export function CategoryCards({ categories, rows, onOpen }) {
  return (
    <div className="space-y-3">
      <h3 className="type-subheading">{t('browser.categories')}</h3>
      {categories.map((entry, index) => (
        <motion.button
          key={entry.category}
          type="button"
          {...riseIn(index)}
          data-testid={`browser-category-${entry.category}`}
          onClick={() => onOpen(entry.category)}
          className="card flex w-full items-center gap-4 p-4 text-left hover:border-blue-400 dark:hover:border-blue-500"
        >
          <span
            className={
              'flex h-12 w-12 shrink-0 items-center justify-center rounded-lg bg-linear-to-br text-white ' +
              tileGradient(entry.category)
            }
          >
            <Globe className="h-6 w-6" />
          </span>
          <span className="min-w-0 flex-1">
            <span className="type-subheading block">{categoryLabel(entry.category, rows)}</span>
            <span className="type-caption block text-slate-600 dark:text-slate-400">{describe(entry, rows)}</span>
          </span>
          <span className="shrink-0 text-right">
            <span className="type-subheading block" data-testid={`browser-category-size-${entry.category}`}>
              {formatBytes(entry.space_to_free)}
            </span>
            <span
              className="type-caption block text-slate-600 dark:text-slate-400"
              data-testid={`browser-category-count-${entry.category}`}
            >
              {formatNumber(entry.files_count)} {t('cleaner.files')}
            </span>
          </span>
        </motion.button>
      ))}
    </div>
  );
}
