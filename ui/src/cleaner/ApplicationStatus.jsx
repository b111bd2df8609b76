import { CircleAlert, Lock } from 'lucide-react';
import { t } from '../frame/i18n.js';

// Why an application cannot be ticked: it runs (the core's note, in the page's language), or its
// files are the administrator's. `id` names the text so the box can point at it.
export function ApplicationStatus({ app, id }) {
  if (app.needsRoot) {
    return (
      <p id={id} className="type-caption mt-1 flex items-center gap-1 text-slate-600 dark:text-slate-400">
        <Lock className="h-3 w-3 shrink-0" aria-hidden="true" />
        <span data-testid={`application-needs-root-${app.id}`}>{t('cleaner.needsRoot')}</span>
      </p>
    );
  }
  if (!app.running) return null;
  const notes = app.notes.length > 0 ? app.notes : [t('cleaner.running')];
  return (
    <div id={id} className="type-caption mt-1 space-y-0.5 text-amber-800 dark:text-amber-300">
      {notes.map((note, index) => (
        <p key={index} className="flex items-start gap-1" data-testid={`application-note-${app.id}`}>
          <CircleAlert className="mt-0.5 h-3 w-3 shrink-0" aria-hidden="true" />
          {note}
        </p>
      ))}
    </div>
  );
}
