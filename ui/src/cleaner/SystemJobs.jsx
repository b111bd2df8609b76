import { useState } from 'react';
import { Lock } from 'lucide-react';
import { ConfirmDialog } from '../frame/ConfirmDialog.jsx';
import { t } from '../frame/i18n.js';
import { groupLabel } from './cleaners.js';
import { systemJobFigure, systemJobOutcome, systemJobQuestion } from './systemJobs.js';
import { useSystemJobs } from './useSystemJobs.js';

function JobRow({ row, busy, outcome, onClean }) {
  const said = outcome && systemJobOutcome(outcome);
  return (
    <li className="rounded-lg border border-slate-200 p-3 dark:border-slate-700" data-testid={`system-job-${row.id}`}>
      <div className="flex items-center justify-between gap-3">
        <div>
          <p className="type-body flex items-center gap-2 font-medium">
            <Lock className="h-4 w-4 shrink-0" aria-hidden="true" data-testid={`system-job-lock-${row.id}`} />
            {row.label}
            <span className="sr-only">{t('cleaner.needsRoot')}</span>
          </p>
          <p className="type-caption text-slate-600 dark:text-slate-400" data-testid={`system-job-figure-${row.id}`}>
            {systemJobFigure(row)}
          </p>
        </div>
        <button
          type="button"
          className="type-caption rounded-lg bg-slate-200 px-3 py-2 font-medium text-slate-800 hover:bg-slate-300 disabled:opacity-60 dark:bg-slate-800 dark:text-slate-200"
          disabled={busy}
          onClick={() => onClean(row)}
          data-testid={`system-job-clean-${row.id}`}
        >
          {t('cleaner.systemClean')}
        </button>
      </div>
      {said && (
        <p
          role="status"
          className={`type-caption mt-1 ${said.ok ? 'text-emerald-700 dark:text-emerald-400' : 'text-amber-800 dark:text-amber-300'}`}
          data-testid={`system-job-outcome-${row.id}`}
        >
          {said.text}
        </p>
      )}
    </li>
  );
}

// The system's own areas, below the applications: each row is one job of the administrator's
// helper, with a lock, cleaned on its own after a question and polkit's.
export function SystemJobs({ withGroupHeading = true }) {
  const jobs = useSystemJobs();
  const [asking, setAsking] = useState(null);
  if (jobs.rows.length === 0 && !jobs.error) return null;
  return (
    <section aria-labelledby="cleaner-system-jobs" data-testid="system-jobs">
      {withGroupHeading && <h4 className="type-subheading mb-2">{groupLabel('system')}</h4>}
      <h5 id="cleaner-system-jobs" className="type-body mb-1 font-medium">
        {t('cleaner.systemTitle')}
      </h5>
      <p className="type-caption mb-2 text-slate-600 dark:text-slate-400">{t('cleaner.systemIntro')}</p>
      {jobs.error && (
        <p className="type-caption text-amber-800 dark:text-amber-300" data-testid="system-jobs-error">
          {t('cleaner.failed', { text: jobs.error })}
        </p>
      )}
      <ul className="grid grid-cols-1 gap-3 md:grid-cols-2">
        {jobs.rows.map((row) => (
          <JobRow
            key={row.id}
            row={row}
            busy={jobs.running !== ''}
            outcome={jobs.outcomes[row.id]}
            onClean={setAsking}
          />
        ))}
      </ul>
      {asking && (
        <ConfirmDialog
          deletes
          title={t('confirm.deleteTitle')}
          question={systemJobQuestion(asking)}
          confirmLabel={t('cleaner.systemClean')}
          onConfirm={() => {
            jobs.run(asking.id);
            setAsking(null);
          }}
          onCancel={() => setAsking(null)}
          testId="system-job-confirmation"
          confirmTestId="system-job-confirm"
          cancelTestId="system-job-cancel"
        />
      )}
    </section>
  );
}
