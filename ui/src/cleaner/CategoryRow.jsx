import { useId } from 'react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { categoryLabel } from './categories.js';

export function CategoryRow({ entry, rows, ticked, onToggle, onDetails }) {
  const id = useId();
  const name = entry.category;
  return (
    <div
      className="flex items-start gap-3 rounded-lg border border-slate-200 p-4 dark:border-slate-800"
      data-testid={`category-${name}`}
    >
      <input
        id={id}
        type="checkbox"
        className="mt-1 h-4 w-4 accent-blue-600"
        data-testid={`category-check-${name}`}
        checked={ticked}
        onChange={() => onToggle(name)}
      />
      <div className="min-w-0 flex-1">
        <div className="flex items-center justify-between gap-2">
          <label htmlFor={id} className="type-subheading cursor-pointer truncate">
            {categoryLabel(name, rows)}
          </label>
          {/* Outside the label: opening the details never toggles the box. */}
          <button
            type="button"
            data-testid={`category-details-${name}`}
            aria-label={`${t('cleaner.details')} ${categoryLabel(name, rows)}`}
            onClick={() => onDetails(name)}
            className="type-caption shrink-0 rounded-md bg-blue-700 px-2 py-1 font-medium text-white hover:bg-blue-800"
          >
            {t('cleaner.details')}
          </button>
        </div>
        <p className="type-caption mt-1 text-slate-600 dark:text-slate-400">
          <span data-testid={`category-count-${name}`}>{formatNumber(entry.files_count)}</span> {t('cleaner.files')} •{' '}
          <span data-testid={`category-size-${name}`}>{formatBytes(entry.space_to_free)}</span>
        </p>
      </div>
    </div>
  );
}
