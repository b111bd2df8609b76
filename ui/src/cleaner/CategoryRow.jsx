import { useId } from 'react';
import { formatBytes } from '../shell/formatBytes.js';
import { categoryLabel } from './categories.js';

export function CategoryRow({ entry, ticked, onToggle, onDetails }) {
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
        className="mt-1 h-4 w-4 accent-blue-500"
        data-testid={`category-check-${name}`}
        checked={ticked}
        onChange={() => onToggle(name)}
      />
      <div className="min-w-0 flex-1">
        <div className="flex items-center justify-between gap-2">
          <label htmlFor={id} className="type-subheading cursor-pointer truncate">
            {categoryLabel(name)}
          </label>
          {/* Outside the label: opening the details never toggles the box. */}
          <button
            type="button"
            data-testid={`category-details-${name}`}
            onClick={() => onDetails(name)}
            className="type-caption shrink-0 rounded-md bg-blue-500 px-2 py-1 font-medium text-white hover:bg-blue-600"
          >
            Détails
          </button>
        </div>
        <p className="type-caption mt-1 text-slate-500 dark:text-slate-400">
          <span data-testid={`category-count-${name}`}>{entry.files_count}</span> fichiers •{' '}
          <span data-testid={`category-size-${name}`}>{formatBytes(entry.space_to_free)}</span>
        </p>
      </div>
    </div>
  );
}
