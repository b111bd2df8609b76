import { useEffect, useState } from 'react';
import { ShieldCheck, Trash2 } from 'lucide-react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';

// The detections the person allowed, by content: listed, and revocable one by one.
export function AllowedSection() {
  const [files, setFiles] = useState([]);
  const [warning, setWarning] = useState('');
  const [error, setError] = useState('');

  const load = () =>
    invoke(COMMANDS.getAllowed).then(
      (listing) => {
        setFiles(listing?.allowed ?? []);
        setWarning(listing?.warning ?? '');
      },
      (failure) => setError(errorText(failure)),
    );
  useEffect(() => {
    load();
  }, []);
  const revoke = (sha256) =>
    invoke(COMMANDS.removeAllowed, { sha256 }).then(load, (failure) => setError(errorText(failure)));

  return (
    <section className="card space-y-3 p-6" data-testid="allowed-section">
      <h3 className="type-subheading flex items-center gap-2">
        <ShieldCheck className="h-4 w-4" />
        {t('allowed.title')}
      </h3>
      <p className="type-caption text-slate-600 dark:text-slate-400">{t('allowed.explain')}</p>
      <ErrorBanner text={warning} testId="allowed-warning" />
      <ErrorBanner text={error} testId="allowed-error" />
      {files.length === 0 ? (
        <p className="type-body text-slate-500 dark:text-slate-400" data-testid="allowed-empty">
          {t('allowed.empty')}
        </p>
      ) : (
        <ul className="divide-y divide-slate-100 dark:divide-slate-800">
          {files.map((file, index) => (
            <li key={`${file.sha256}-${file.name}`} className="flex items-center gap-3 py-2" data-testid="allowed-entry">
              <div className="min-w-0 flex-1">
                <p className="type-body truncate font-mono" title={file.path}>
                  {file.path}
                </p>
                <p className="type-caption text-slate-500 dark:text-slate-400">
                  {file.name || t('allowed.anyName')} · {formatBytes(file.size)} · {file.sha256.slice(0, 16)}…
                </p>
              </div>
              <button
                type="button"
                data-testid={`allowed-revoke-${index}`}
                onClick={() => revoke(file.sha256)}
                aria-label={t('allowed.revoke')}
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
