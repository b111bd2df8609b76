import { useId } from 'react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { tickable } from './cleaners.js';
import { ApplicationStatus } from './ApplicationStatus.jsx';

// One application the scan found: its tick, its name, what it would free and, when it cannot be
// ticked, why. `figure` is what the screen counts for it (a file shared with an application above
// counted there).
export function ApplicationRow({ app, figure, ticked, onToggle, onDetails }) {
  const id = useId();
  const canTick = tickable(app);
  return (
    <div
      className="flex items-start gap-3 rounded-lg border border-slate-200 p-4 dark:border-slate-800"
      data-testid={`application-${app.id}`}
    >
      <input
        id={id}
        type="checkbox"
        className="mt-1 h-4 w-4 accent-blue-600 disabled:cursor-not-allowed"
        data-testid={`application-check-${app.id}`}
        checked={ticked}
        disabled={!canTick}
        aria-describedby={canTick ? undefined : `${id}-why`}
        onChange={() => onToggle(app.id)}
      />
      <div className="min-w-0 flex-1">
        <div className="flex items-center justify-between gap-2">
          <label htmlFor={id} className={'type-subheading truncate ' + (canTick ? 'cursor-pointer' : '')}>
            {app.label}
          </label>
          {/* Outside the label: opening the details never toggles the box. */}
          <button
            type="button"
            data-testid={`application-details-${app.id}`}
            aria-label={`${t('cleaner.details')} ${app.label}`}
            onClick={() => onDetails(app.id)}
            className="type-caption shrink-0 rounded-md bg-blue-700 px-2 py-1 font-medium text-white hover:bg-blue-800"
          >
            {t('cleaner.details')}
          </button>
        </div>
        <p className="type-caption mt-1 text-slate-600 dark:text-slate-400">
          <span data-testid={`application-count-${app.id}`}>{formatNumber(figure.files)}</span> {t('cleaner.files')} •{' '}
          <span data-testid={`application-size-${app.id}`}>{formatBytes(figure.bytes)}</span>
          {figure.shared > 0 && (
            <span data-testid={`application-shared-${app.id}`}>
              {' '}
              • {t('cleaner.sharedCounted', { count: formatNumber(figure.shared) })}
            </span>
          )}
        </p>
        <ApplicationStatus app={app} id={`${id}-why`} />
      </div>
    </div>
  );
}
