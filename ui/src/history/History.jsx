import { useState } from 'react';
import { Download, History as HistoryIcon, Trash2 } from 'lucide-react';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { Spinner } from '../frame/Spinner.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { currentLocale, formatDay, formatNumber, t } from '../frame/i18n.js';
import { ConfirmDialog } from '../frame/ConfirmDialog.jsx';
import { ExportDialog } from './ExportDialog.jsx';
import { RunDetails } from './RunDetails.jsx';
import { KINDS, groupByDay, kindKey } from './historyDays.js';
import { PAGE_SIZE, useHistory } from './useHistory.js';

function dayTitle(day) {
  const date = new Date(`${day}T12:00:00`);
  return Number.isNaN(date.getTime()) ? day : formatDay(date);
}

// The hour as the language writes it: "03:05 PM" in English, "15:05" in French.
export function timeOfDay(text) {
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return '';
  return date.toLocaleTimeString(currentLocale(), { hour: '2-digit', minute: '2-digit' });
}

function RunRow({ record, onOpen, testId }) {
  const found = record.detections?.length ?? 0;
  return (
    <button
      type="button"
      onClick={onOpen}
      data-testid={testId}
      className="flex w-full items-center gap-4 rounded-lg px-3 py-2 text-left hover:bg-slate-100 dark:hover:bg-slate-800"
    >
      <span className="type-caption w-20 shrink-0 text-slate-500 dark:text-slate-400" data-testid="history-time">
        {timeOfDay(record.started)}
      </span>
      <span className="type-body w-32 shrink-0 font-medium">{t(kindKey(record.kind))}</span>
      <span className="type-caption min-w-0 flex-1 truncate text-slate-600 dark:text-slate-400">
        {record.roots?.join(', ')}
      </span>
      {found > 0 && (
        <span className="type-caption shrink-0 rounded bg-red-100 px-2 text-red-700 dark:bg-red-950 dark:text-red-300">
          {t('history.found', { count: formatNumber(found) })}
        </span>
      )}
      {record.errors?.length > 0 && <span className="type-caption shrink-0 text-amber-600">⚠</span>}
      <span className="type-caption w-40 shrink-0 text-right text-slate-500 dark:text-slate-400">
        {formatNumber(record.files)} · {formatBytes(record.bytes)}
      </span>
    </button>
  );
}

// Every scan, clean, quarantine, restore and deletion, by day, from the window, the command line
// and the unattended runs.
export function History() {
  const state = useHistory();
  const [open, setOpen] = useState(null);
  const [exporting, setExporting] = useState('');
  const [saved, setSaved] = useState('');
  // Clearing wipes the only record of what was trashed, quarantined or deleted: it asks first.
  const [clearing, setClearing] = useState(false);
  const days = groupByDay(state.page.records);
  const lastPage = state.offset + PAGE_SIZE >= state.page.total;

  return (
    <div className="space-y-6" data-testid="history-screen">
      <div className="flex items-start justify-between gap-4">
        <ScreenTitle titleKey="history.title" subtitleKey="history.subtitle" Icon={HistoryIcon} />
        <div className="flex gap-2">
          {['csv', 'json'].map((format) => (
            <button
              key={format}
              type="button"
              data-testid={`history-export-${format}`}
              onClick={() => setExporting(format)}
              className="type-body inline-flex items-center gap-1 rounded-lg border border-slate-300 px-3 py-2 dark:border-slate-700"
            >
              <Download className="h-4 w-4" />
              {format.toUpperCase()}
            </button>
          ))}
          <button
            type="button"
            data-testid="history-clear"
            onClick={() => setClearing(true)}
            className="type-body inline-flex items-center gap-1 rounded-lg border border-red-300 px-3 py-2 text-red-700 dark:border-red-800 dark:text-red-300"
          >
            <Trash2 className="h-4 w-4" />
            {t('history.clear')}
          </button>
        </div>
      </div>
      <div className="flex flex-wrap gap-2" role="group" aria-label={t('history.filter')}>
        {['', ...KINDS].map((kind) => (
          <button
            key={kind || 'all'}
            type="button"
            aria-pressed={state.kind === kind}
            data-testid={`history-kind-${kind || 'all'}`}
            onClick={() => state.chooseKind(kind)}
            className={
              'type-caption rounded-full px-3 py-1 ' +
              (state.kind === kind ? 'bg-blue-600 text-white' : 'bg-slate-100 dark:bg-slate-800')
            }
          >
            {kind ? t(kindKey(kind)) : t('history.all')}
          </button>
        ))}
      </div>
      <ErrorBanner text={state.error} testId="history-error" />
      {saved && (
        <p className="type-body text-green-700 dark:text-green-400" data-testid="history-saved">
          {t('history.saved', { path: saved })}
        </p>
      )}
      {state.loading ? (
        <Spinner />
      ) : days.length === 0 ? (
        <p className="type-body text-slate-500 dark:text-slate-400" data-testid="history-empty">
          {t('history.empty')}
        </p>
      ) : (
        days.map(({ day, records }) => (
          <section key={day} className="card p-4" data-testid="history-day">
            <h3 className="type-subheading mb-2">{dayTitle(day)}</h3>
            {records.map((record, index) => (
              <RunRow
                key={`${record.started}-${index}`}
                record={record}
                testId="history-run"
                onOpen={() => setOpen(record)}
              />
            ))}
          </section>
        ))
      )}
      {state.page.total > PAGE_SIZE && (
        <div className="flex justify-center gap-2">
          <button
            type="button"
            disabled={state.offset === 0}
            onClick={() => state.setOffset(Math.max(0, state.offset - PAGE_SIZE))}
            className="type-body rounded-lg px-3 py-1 disabled:opacity-50"
          >
            {t('history.newer')}
          </button>
          <button
            type="button"
            disabled={lastPage}
            data-testid="history-older"
            onClick={() => state.setOffset(state.offset + PAGE_SIZE)}
            className="type-body rounded-lg px-3 py-1 disabled:opacity-50"
          >
            {t('history.older')}
          </button>
        </div>
      )}
      {open && <RunDetails record={open} onClose={() => setOpen(null)} />}
      {clearing && (
        <ConfirmDialog
          title={t('history.clearTitle')}
          question={t('history.clearQuestion')}
          confirmLabel={t('history.clear')}
          onConfirm={() => {
            setClearing(false);
            state.clear();
          }}
          onCancel={() => setClearing(false)}
          testId="history-clear-confirmation"
          confirmTestId="history-clear-confirm"
          cancelTestId="history-clear-cancel"
        />
      )}
      {exporting && (
        <ExportDialog
          format={exporting}
          onClose={() => setExporting('')}
          onDone={(answer) => {
            setSaved(answer?.path ?? '');
            setExporting('');
          }}
        />
      )}
    </div>
  );
}
