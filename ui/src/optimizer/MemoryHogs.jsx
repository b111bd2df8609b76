import { TriangleAlert } from 'lucide-react';
import { t } from '../frame/i18n.js';
import { Spinner } from '../frame/Spinner.jsx';
import { canEnd, oneDecimal } from './optimizerRules.js';
import { EmptyList } from './EmptyList.jsx';

// Why a row offers no Kill: another user's process, or one the session stands on.
function ReadOnlyMark({ index, session }) {
  const key = session ? 'optimizer.sessionProcess' : 'optimizer.otherUser';
  return (
    <span
      className="type-caption w-24 text-center text-slate-600 dark:text-slate-400"
      title={t(`${key}Hint`)}
      data-testid={`optimizer-hog-readonly-${index}`}
    >
      {t(key)}
    </span>
  );
}

function HogRow({ index, hog, onKill }) {
  return (
    <li
      className="flex items-center justify-between gap-4 rounded-lg bg-slate-50 px-4 py-3 dark:bg-slate-800/50"
      data-testid={`optimizer-hog-${index}`}
      data-pid={hog.pid}
    >
      <div className="min-w-0">
        <p className="type-subheading truncate">{hog.name}</p>
        <p className="type-caption text-slate-600 dark:text-slate-400">PID: {hog.pid}</p>
      </div>
      <div className="flex shrink-0 items-center gap-4">
        <div className="text-right">
          <p className="type-subheading" data-testid={`optimizer-hog-memory-${index}`}>
            {oneDecimal(hog.memory_mb)} MB
          </p>
          <p className="type-caption text-slate-600 dark:text-slate-400">{oneDecimal(hog.memory_percent)}%</p>
        </div>
        {canEnd(hog) ? (
          <button
            type="button"
            data-testid={`optimizer-hog-kill-${index}`}
            onClick={() => onKill(hog)}
            aria-label={`${t('optimizer.kill')} ${hog.name}`}
            className="type-body rounded-lg bg-red-700 px-3 py-1.5 font-medium text-white hover:bg-red-800"
          >
            {t('optimizer.kill')}
          </button>
        ) : (
          <ReadOnlyMark index={index} session={hog.access === 'session'} />
        )}
      </div>
    </li>
  );
}

export function MemoryHogs({ hogs, loading, onRefresh, onKill }) {
  let content;
  if (loading) content = <Spinner testId="optimizer-hogs-spinner" className="py-8" />;
  else if (hogs.length === 0) content = <EmptyList text={t('optimizer.noMemoryHogs')} testId="optimizer-hogs-empty" />;
  else
    content = (
      <ul className="space-y-2">
        {hogs.map((hog, index) => (
          <HogRow key={`${hog.pid}-${index}`} index={index} hog={hog} onKill={onKill} />
        ))}
      </ul>
    );

  return (
    <section className="card p-5">
      <div className="mb-4 flex items-center justify-between">
        <h3 className="type-heading flex items-center gap-2">
          <TriangleAlert className="h-5 w-5 text-red-500" />
          {t('optimizer.memoryHogs')}
        </h3>
        <button
          type="button"
          data-testid="optimizer-hogs-refresh"
          onClick={onRefresh}
          disabled={loading}
          className="type-body rounded-lg bg-blue-700 px-3 py-1.5 font-medium text-white hover:bg-blue-800 disabled:cursor-not-allowed disabled:opacity-60"
        >
          {loading ? t('optimizer.loading') : t('optimizer.refreshList')}
        </button>
      </div>
      {content}
    </section>
  );
}
