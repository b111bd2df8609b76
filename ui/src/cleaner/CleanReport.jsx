import { CircleCheck } from 'lucide-react';
import { formatBytes } from '../shell/formatBytes.js';
import { categoryLabel } from './categories.js';

// What the last cleaning run freed, summed from the cleaners that answered.
export function CleanReport({ report }) {
  return (
    <div
      role="status"
      data-testid="clean-report"
      className="flex items-start gap-3 rounded-lg border border-green-200 bg-green-50 px-4 py-3 text-green-700 dark:border-green-900 dark:bg-green-950/50 dark:text-green-300"
    >
      <CircleCheck className="h-5 w-5 shrink-0" />
      <div className="type-body">
        <p className="font-medium">
          Nettoyage terminé : <span data-testid="clean-report-files">{report.files}</span> fichiers supprimés •{' '}
          <span data-testid="clean-report-size">{formatBytes(report.bytes)}</span> libérés
        </p>
        <p className="type-caption mt-0.5 opacity-80">{report.categories.map(categoryLabel).join(', ')}</p>
      </div>
    </div>
  );
}
