import { CircleCheck } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';

const SKIP_REASONS = new Set(['running', 'needs_root']);

// What the last cleaning run freed, as the core answered it, and what it left and why. A run that
// cleaned no application says so rather than "done".
export function CleanReport({ report }) {
  const nothing = report.cleaned.length === 0 && report.files === 0;
  return (
    <div
      role="status"
      data-testid="clean-report"
      className="flex items-start gap-3 rounded-lg border border-green-200 bg-green-50 px-4 py-3 text-green-800 dark:border-green-900 dark:bg-green-950/50 dark:text-green-200"
    >
      <CircleCheck className="h-5 w-5 shrink-0" />
      <div className="type-body">
        <p className="font-medium">
          {nothing ? t('cleaner.reportNothing') : t('cleaner.reportDone')}{' '}
          <span data-testid="clean-report-files">{formatNumber(report.files)}</span> {t('cleaner.filesDeleted')} •{' '}
          <span data-testid="clean-report-size">{formatBytes(report.bytes)}</span> {t('cleaner.freed')}
        </p>
        {report.cleaned.length > 0 && <p className="type-caption mt-0.5">{report.cleaned.join(', ')}</p>}
        {report.skipped.map((entry) => (
          <p key={entry.id} className="type-caption mt-0.5" data-testid={`clean-report-skipped-${entry.id}`}>
            {t(`cleaner.skipped_${SKIP_REASONS.has(entry.reason) ? entry.reason : 'other'}`, { name: entry.label })}
          </p>
        ))}
        {report.notes.map((note, index) => (
          <p key={index} className="type-caption mt-0.5" data-testid="clean-report-note">
            {note}
          </p>
        ))}
      </div>
    </div>
  );
}
