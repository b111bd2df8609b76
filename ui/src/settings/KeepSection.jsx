import { useEffect, useState } from 'react';
import { Lock, Trash2 } from 'lucide-react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { t } from '../frame/i18n.js';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';

// "Always keep": folders, files and globs that no cleaner selects, no deletion removes and no
// scan opens.
export function KeepSection() {
  const [entries, setEntries] = useState([]);
  const [warning, setWarning] = useState('');
  const [error, setError] = useState('');
  const [typed, setTyped] = useState('');

  const show = (listing) => {
    setEntries(listing?.entries ?? []);
    setWarning(listing?.warning ?? '');
    setError('');
  };
  useEffect(() => {
    invoke(COMMANDS.getKeepList).then(show, (failure) => setError(errorText(failure)));
  }, []);

  // True once saved; a refused list keeps what was typed, to be corrected.
  const save = (next) =>
    invoke(COMMANDS.setKeepList, { entries: next }).then(
      (listing) => {
        show(listing);
        return true;
      },
      (failure) => {
        setError(errorText(failure));
        return false;
      },
    );
  const add = (event) => {
    event.preventDefault();
    const path = typed.trim();
    if (!path) return;
    save([...entries, path]).then((saved) => saved && setTyped(''));
  };

  return (
    <section className="card space-y-3 p-6" data-testid="keep-section">
      <h3 className="type-subheading flex items-center gap-2">
        <Lock className="h-4 w-4" />
        {t('keep.title')}
      </h3>
      <p className="type-caption text-slate-600 dark:text-slate-400">{t('keep.explain')}</p>
      <ErrorBanner text={warning} testId="keep-warning" />
      <ErrorBanner text={error} testId="keep-error" />
      <form className="flex gap-2" onSubmit={add}>
        <input
          data-testid="keep-path"
          aria-label={t('keep.pathLabel')}
          placeholder={t('keep.placeholder')}
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          className="type-body flex-1 rounded-lg border border-slate-300 bg-white px-3 py-2 font-mono dark:border-slate-700 dark:bg-slate-800"
        />
        <button type="submit" data-testid="keep-add" className="btn-primary rounded-lg px-4 py-2">
          {t('keep.add')}
        </button>
      </form>
      {entries.length === 0 ? (
        <p className="type-body text-slate-500 dark:text-slate-400" data-testid="keep-empty">
          {t('keep.empty')}
        </p>
      ) : (
        <ul className="divide-y divide-slate-100 dark:divide-slate-800" data-testid="keep-entries">
          {entries.map((entry, index) => (
            <li key={entry} className="flex items-center justify-between gap-3 py-2" data-testid="keep-entry">
              <span className="type-body min-w-0 truncate font-mono" title={entry}>
                {entry}
              </span>
              <button
                type="button"
                data-testid={`keep-remove-${index}`}
                aria-label={t('keep.remove', { path: entry })}
                onClick={() => save(entries.filter((other) => other !== entry))}
                className="rounded-md p-1 text-red-600 hover:bg-red-50 dark:hover:bg-red-950/40"
              >
                <Trash2 className="h-4 w-4" />
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
