import { useEffect, useRef, useState } from 'react';
import { ShieldCheck, X } from 'lucide-react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { t } from '../frame/i18n.js';

const fieldClass =
  'type-body rounded-lg border border-slate-300 bg-white px-3 py-2 dark:border-slate-700 dark:bg-slate-800';

// How often the section asks again whether the guard runs: it starts and ends in its own time
// (a guard turned off ends once it has read its settings again), and may end by itself.
export const GUARD_STATE_EVERY_MS = 2000;

// The downloads guard lives in its own process; what it does is kept by the core, not in the
// page's storage, so the guard reads it without the window.
export function GuardSection({ refreshEvery = GUARD_STATE_EVERY_MS }) {
  const [guard, setGuard] = useState(null);
  const [error, setError] = useState('');
  const [folder, setFolder] = useState('');
  // Bumped by every save: a reading asked for before a save ended may predate it and is dropped.
  const saves = useRef({ started: 0, ended: 0 });

  useEffect(() => {
    let live = true;
    const read = (first) => {
      const asked = saves.current.started;
      invoke(COMMANDS.getGuardSettings).then(
        (answer) => {
          const now = saves.current;
          if (live && asked === now.started && now.started === now.ended) setGuard(answer);
        },
        (failure) => live && first && setError(failure),
      );
    };
    read(true);
    const timer = setInterval(() => read(false), refreshEvery);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [refreshEvery]);

  const save = (changes) => {
    const next = { enabled: guard.enabled, ...changes };
    setError('');
    const id = ++saves.current.started;
    const ended = () => {
      if (saves.current.ended < id) saves.current.ended = id;
    };
    invoke(COMMANDS.setGuardSettings, next).then(
      (answer) => {
        ended();
        if (id === saves.current.started) setGuard(answer);
      },
      (failure) => {
        ended();
        setError(failure);
      },
    );
  };

  if (!guard) return <ErrorBanner text={error} testId="guard-error" />;
  const addFolder = () => {
    const chosen = folder.trim();
    if (!chosen || guard.folders.includes(chosen)) return;
    save({ folders: [...guard.folders, chosen] });
    setFolder('');
  };

  return (
    <section className="card mt-4 space-y-3 p-5" data-testid="guard-section">
      <h3 className="type-subheading flex items-center gap-2">
        <ShieldCheck className="h-5 w-5 text-blue-600 dark:text-blue-400" />
        {t('guard.title')}
        <span className="type-caption ml-auto text-slate-500 dark:text-slate-400" data-testid="guard-state">
          {guard.running ? t('guard.running', { pid: guard.pid }) : t('guard.stopped')}
        </span>
      </h3>
      <label htmlFor="guard-enabled" className="type-body flex cursor-pointer items-center gap-3">
        <input
          id="guard-enabled"
          type="checkbox"
          data-testid="guard-enabled"
          className="h-4 w-4 accent-blue-600"
          checked={guard.enabled}
          onChange={(e) => save({ enabled: e.target.checked })}
        />
        {t('guard.enabled')}
      </label>
      <div className="flex items-center justify-between gap-4">
        <label htmlFor="guard-action" className="type-body font-medium">
          {t('guard.action')}
        </label>
        <select
          id="guard-action"
          data-testid="guard-action"
          className={fieldClass}
          value={guard.action}
          onChange={(e) => save({ action: e.target.value })}
        >
          <option value="quarantine">{t('guard.quarantine')}</option>
          <option value="notify">{t('guard.notify')}</option>
        </select>
      </div>
      <div>
        <p className="type-body font-medium">{t('guard.folders')}</p>
        <ul className="mt-1 space-y-1">
          {guard.folders.map((path) => (
            <li key={path} className="type-body flex items-center gap-2 font-mono text-sm">
              <span className="flex-1 truncate">{path}</span>
              {guard.folders.length > 1 && (
                <button
                  type="button"
                  aria-label={t('guard.remove')}
                  title={t('guard.remove')}
                  onClick={() => save({ folders: guard.folders.filter((f) => f !== path) })}
                >
                  <X className="h-4 w-4" />
                </button>
              )}
            </li>
          ))}
        </ul>
        <div className="mt-2 flex gap-2">
          <input
            data-testid="guard-folder"
            aria-label={t('guard.folders')}
            className={`${fieldClass} flex-1`}
            placeholder={t('guard.folderPlaceholder')}
            value={folder}
            onChange={(e) => setFolder(e.target.value)}
          />
          <button type="button" className="btn-primary" data-testid="guard-add" onClick={addFolder}>
            {t('guard.addFolder')}
          </button>
        </div>
      </div>
      <ErrorBanner text={error} testId="guard-error" />
    </section>
  );
}
