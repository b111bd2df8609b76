import { RefreshCw, Trash2 } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { byGroup, foundTotals, groupLabel, isTicked, localText } from './cleaners.js';
import { ApplicationRow } from './ApplicationRow.jsx';
import { CleanReport } from './CleanReport.jsx';
import { SystemJobs } from './SystemJobs.jsx';

// The core's notes that concern no one application (a definition file left out, say).
function GeneralNotes({ notes }) {
  if (notes.length === 0) return null;
  return (
    <ul className="type-caption space-y-1 text-amber-800 dark:text-amber-300" data-testid="cleaner-notes">
      {notes.map((note, index) => (
        <li key={index}>{localText(note, note?.code ?? '')}</li>
      ))}
    </ul>
  );
}

// Nothing ticked reads as such, never as the figure of an earlier tick.
function ToFree({ total, tickedCount }) {
  return (
    <p className="type-body mt-1 font-medium" data-testid="cleaner-totals">
      {tickedCount === 0
        ? t('cleaner.nothingToFree')
        : t('cleaner.totals', { count: formatNumber(total.files), size: formatBytes(total.bytes) })}
    </p>
  );
}

export function ScanResults({ state }) {
  const { result, listing, apps, shown, selection, cleaning, report } = state;
  const found = foundTotals(result);
  const notes = [...(listing?.notes ?? []), ...(result?.notes ?? []).filter((note) => !note?.cleaner)];
  return (
    <div className="card space-y-5 p-6">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h3 className="type-subheading">{t('cleaner.results')}</h3>
          {/* What the scan found, each file once; below it, what the ticked applications free. */}
          <p className="type-caption mt-1 text-slate-600 dark:text-slate-400" data-testid="cleaner-found">
            {t('cleaner.found', { count: formatNumber(found.files), size: formatBytes(found.bytes) })}
          </p>
          <ToFree total={shown.total} tickedCount={state.ticked.length} />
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
      <GeneralNotes notes={notes} />
      {/* Without the definitions nothing is known, so "none" would not be true. */}
      {apps.length === 0 && !state.listingFailed && (
        <p className="type-body text-slate-600 dark:text-slate-400" data-testid="cleaner-none-found">
          {t('cleaner.noneFound')}
        </p>
      )}
      {byGroup(apps).map((group, index) => (
        <section key={group.id} aria-labelledby={`cleaner-group-${index}`} data-testid={`group-${group.id}`}>
          <h4 id={`cleaner-group-${index}`} className="type-subheading mb-2">
            {groupLabel(group.id)}
          </h4>
          <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
            {group.apps.map((app) => (
              <ApplicationRow
                key={app.id}
                app={app}
                figure={shown.shown.get(app.id)}
                ticked={isTicked(selection, app)}
                onToggle={state.toggle}
                onDetails={state.openDetails}
              />
            ))}
          </div>
        </section>
      ))}
      <SystemJobs withGroupHeading={!byGroup(apps).some((group) => group.id === 'system')} />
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
      {report && <CleanReport report={report} />}
    </div>
  );
}
