import { RefreshCw, Trash2 } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { shownCategories, shownTotals } from './categories.js';
import { CategoryRow } from './CategoryRow.jsx';
import { CleanReport } from './CleanReport.jsx';

export function ScanResults({ state }) {
  const { result, rows, selection, cleaning, report } = state;
  const totals = shownTotals(result, rows);
  return (
    <div className="card space-y-5 p-6">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h3 className="type-subheading">{t('cleaner.results')}</h3>
          {/* Each file once, over the rows shown. */}
          <p className="type-body mt-1 text-slate-600 dark:text-slate-400" data-testid="cleaner-totals">
            {t('cleaner.totals', { count: formatNumber(totals.files), size: formatBytes(totals.bytes) })}
          </p>
        </div>
        <button
          type="button"
          data-testid="cleaner-rescan"
          onClick={state.scan}
          className="type-caption flex items-center gap-2 rounded-lg bg-slate-200 px-3 py-2 font-medium text-slate-800 hover:bg-slate-300 dark:bg-slate-800 dark:text-slate-200 dark:hover:bg-slate-700"
        >
          <RefreshCw className="h-4 w-4" />
          {t('cleaner.rescan')}
        </button>
      </div>
      <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
        {shownCategories(result, rows).map((entry) => (
          <CategoryRow
            key={entry.category}
            entry={entry}
            rows={rows}
            ticked={selection.get(entry.category) === true}
            onToggle={state.toggle}
            onDetails={state.openDetails}
          />
        ))}
      </div>
      <button
        type="button"
        data-testid="clean-all"
        disabled={cleaning}
        onClick={state.askClean}
        className="type-subheading flex w-full items-center justify-center gap-2 rounded-lg bg-linear-to-r from-red-700 to-orange-700 px-4 py-3 text-white hover:brightness-110 disabled:cursor-not-allowed disabled:opacity-60"
      >
        <Trash2 className="h-5 w-5" />
        {cleaning ? t('cleaner.cleaning') : t('cleaner.cleanAll')}
      </button>
      {report && <CleanReport report={report} rows={rows} />}
    </div>
  );
}
