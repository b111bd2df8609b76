import { CircleCheck } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { categoryLabel } from './categories.js';

// What the last cleaning run freed, summed from the cleaners that answered.
export function CleanReport({ report, rows }) {
  return (
    <div
      role="status"
      data-testid="clean-report"
      className="flex items-start gap-3 rounded-lg border border-green-200 bg-green-50 px-4 py-3 text-green-800 dark:border-green-900 dark:bg-green-950/50 dark:text-green-200"
    >
      <CircleCheck className="h-5 w-5 shrink-0" />
      <div className="type-body">
        <p className="font-medium">
          {t('cleaner.reportDone')} <span data-testid="clean-report-files">{formatNumber(report.files)}</span>{' '}
          {t('cleaner.filesDeleted')} • <span data-testid="clean-report-size">{formatBytes(report.bytes)}</span>{' '}
          {t('cleaner.freed')}
        </p>
        <p className="type-caption mt-0.5">{report.categories.map((key) => categoryLabel(key, rows)).join(', ')}</p>
      </div>
    </div>
  );
}
