import { CircleCheck } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatDate, formatNumber, t } from '../frame/i18n.js';
import { HISTORY_SHOWN } from './browserFiles.js';

// Newest first; only the latest few are listed, while the summary card counts them all.
export function History({ entries }) {
  if (entries.length === 0) return null;
  return (
    <div className="card space-y-3 p-5">
      <h3 className="type-subheading">{t('browser.history')}</h3>
      {entries.slice(0, HISTORY_SHOWN).map((entry, index) => (
        <div
          // Entries are only ever added at the head, so the count from the tail names each one.
          key={entries.length - index}
          data-testid={`browser-history-entry-${index}`}
          className="flex items-center gap-3 rounded-lg border border-slate-200 p-3 dark:border-slate-800"
        >
          <CircleCheck className="h-5 w-5 shrink-0 text-green-500" />
          <div className="min-w-0 flex-1">
            <p className="type-body font-medium">{t('browser.operation')}</p>
            <p className="type-caption text-slate-600 dark:text-slate-400">
              {formatNumber(entry.files_deleted)} {t('cleaner.files')} • {formatBytes(entry.space_freed)}{' '}
              {t('cleaner.freed')}
            </p>
          </div>
          <span className="type-caption shrink-0 text-slate-600 dark:text-slate-400">
            {formatDate(entry.timestamp)}
          </span>
        </div>
      ))}
    </div>
  );
}
