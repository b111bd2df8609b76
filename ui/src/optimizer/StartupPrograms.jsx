import { Rocket } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import { Spinner } from '../frame/Spinner.jsx';
import { EmptyList } from './EmptyList.jsx';
import { startupName } from './optimizerRules.js';

const badge =
  'type-caption rounded bg-slate-200 px-1.5 py-0.5 font-medium text-slate-800 dark:bg-slate-700 dark:text-slate-100';

function StartupRow({ index, program, onDisable, onEnable }) {
  const name = startupName(program);
  const label = t(program.enabled ? 'optimizer.disable' : 'optimizer.enable');
  return (
    <li
      className="flex items-center justify-between gap-4 rounded-lg bg-slate-50 px-4 py-3 dark:bg-slate-800/50"
      data-testid={`optimizer-startup-${index}`}
      data-name={program.name}
    >
      <div className="min-w-0">
        <p className="type-subheading flex flex-wrap items-center gap-2">
          {name}
          {program.system_wide && (
            <span className={badge} data-testid={`optimizer-startup-system-${index}`}>
              {t('optimizer.systemWide')}
            </span>
          )}
          {program.desktop_service && (
            <span
              className="type-caption rounded bg-amber-100 px-1.5 py-0.5 font-medium text-amber-900 dark:bg-amber-950 dark:text-amber-100"
              data-testid={`optimizer-startup-desktop-${index}`}
            >
              {t('optimizer.desktopService')}
            </span>
          )}
          {!program.enabled && (
            <span className={badge} data-testid={`optimizer-startup-off-${index}`}>
              {t('optimizer.disabled')}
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
      {/* A switched-off entry stays listed with the way back. */}
      <button
        type="button"
        data-testid={`optimizer-startup-${program.enabled ? 'disable' : 'enable'}-${index}`}
        onClick={() => (program.enabled ? onDisable(program) : onEnable(program.name))}
        aria-label={`${label} ${name}`}
        className={
          'type-body shrink-0 rounded-lg px-3 py-1.5 font-medium text-white ' +
          (program.enabled ? 'bg-red-700 hover:bg-red-800' : 'bg-blue-700 hover:bg-blue-800')
        }
      >
        {label}
      </button>
    </li>
  );
}

export function StartupPrograms({ programs, loading, onDisable, onEnable }) {
  let content;
  if (loading) content = <Spinner testId="optimizer-startup-spinner" className="py-8" />;
  else if (programs.length === 0)
    content = <EmptyList text={t('optimizer.noStartupPrograms')} testId="optimizer-startup-empty" />;
  else
    content = (
      <ul className="space-y-2">
        {programs.map((program, index) => (
          <StartupRow
            key={`${program.name}-${index}`}
            index={index}
            program={program}
            onDisable={onDisable}
            onEnable={onEnable}
          />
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
