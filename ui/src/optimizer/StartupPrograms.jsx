import { Rocket } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import { Spinner } from '../frame/Spinner.jsx';
import { EmptyList } from './EmptyList.jsx';
import { startupName } from './optimizerRules.js';

function StartupRow({ index, program, onDisable }) {
  const name = startupName(program);
  return (
    <li
      className="flex items-center justify-between gap-4 rounded-lg bg-slate-50 px-4 py-3 dark:bg-slate-800/50"
      data-testid={`optimizer-startup-${index}`}
      data-name={program.name}
    >
      <div className="min-w-0">
        <p className="type-subheading flex items-center gap-2">
          {name}
          {program.system_wide && (
            <span
              className="type-caption rounded bg-slate-200 px-1.5 py-0.5 font-medium text-slate-800 dark:bg-slate-700 dark:text-slate-100"
              data-testid={`optimizer-startup-system-${index}`}
            >
              {t('optimizer.systemWide')}
            </span>
          )}
        </p>
        <p className="type-caption truncate text-slate-600 dark:text-slate-400">{program.path}</p>
        {/* Entries that start a command have no file size of their own to show. */}
        {Number(program.size) > 0 && (
          <p className="type-caption text-slate-600 dark:text-slate-400">
            {t('optimizer.size', { size: formatBytes(program.size) })}
          </p>
        )}
      </div>
      <button
        type="button"
        data-testid={`optimizer-startup-disable-${index}`}
        onClick={() => onDisable(program.name)}
        disabled={!program.enabled}
        aria-label={`${t(program.enabled ? 'optimizer.disable' : 'optimizer.disabled')} ${name}`}
        className={
          'type-body shrink-0 rounded-lg px-3 py-1.5 font-medium text-white ' +
          (program.enabled ? 'bg-red-700 hover:bg-red-800' : 'cursor-not-allowed bg-slate-600')
        }
      >
        {t(program.enabled ? 'optimizer.disable' : 'optimizer.disabled')}
      </button>
    </li>
  );
}

export function StartupPrograms({ programs, loading, onDisable }) {
  let content;
  if (loading) content = <Spinner testId="optimizer-startup-spinner" className="py-8" />;
  else if (programs.length === 0)
    content = <EmptyList text={t('optimizer.noStartupPrograms')} testId="optimizer-startup-empty" />;
  else
    content = (
      <ul className="space-y-2">
        {programs.map((program, index) => (
          <StartupRow key={`${program.name}-${index}`} index={index} program={program} onDisable={onDisable} />
        ))}
      </ul>
    );

  return (
    <section className="card p-5">
      <h3 className="type-heading mb-4 flex items-center gap-2">
        <Rocket className="h-5 w-5 text-orange-500" />
        {t('optimizer.startupPrograms')}
      </h3>
      {content}
    </section>
  );
}
