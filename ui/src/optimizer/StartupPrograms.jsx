import { ToggleRight } from 'lucide-react';
import { formatBytes } from '../shell/formatBytes.js';
import { t } from '../shell/i18n.js';
import { Spinner } from './Spinner.jsx';
import { EmptyList } from './EmptyList.jsx';

function StartupRow({ index, program, onDisable }) {
  return (
    <li
      className="flex items-center justify-between gap-4 rounded-lg bg-slate-50 px-4 py-3 dark:bg-slate-800/50"
      data-testid={`optimizer-startup-${index}`}
      data-name={program.name}
    >
      <div className="min-w-0">
        <p className="type-subheading">{program.name}</p>
        <p className="type-caption truncate text-slate-500 dark:text-slate-400">{program.path}</p>
        <p className="type-caption text-slate-500 dark:text-slate-400">Size: {formatBytes(program.size)}</p>
      </div>
      <button
        type="button"
        data-testid={`optimizer-startup-disable-${index}`}
        onClick={() => onDisable(program.name)}
        disabled={!program.enabled}
        className={
          'type-body shrink-0 rounded-lg px-3 py-1.5 font-medium text-white ' +
          (program.enabled ? 'bg-red-500 hover:bg-red-600' : 'cursor-not-allowed bg-slate-400')
        }
      >
        {t(program.enabled ? 'optimizer.disable' : 'optimizer.disabled')}
      </button>
    </li>
  );
}

export function StartupPrograms({ programs, loading, onDisable }) {
  let content;
  if (loading) content = <Spinner testId="optimizer-startup-spinner" />;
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
        <ToggleRight className="h-5 w-5 text-orange-500" />
        {t('optimizer.startupPrograms')}
      </h3>
      {content}
    </section>
  );
}
