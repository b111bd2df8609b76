import { CircleCheck } from 'lucide-react';
import { t } from './i18n.js';

// What an action came to (a stopped scan, a quarantine, a restore), as { key, vars } of the text
// table; nothing when there is none.
export function Notice({ notice, testId }) {
  if (!notice) return null;
  return (
    <p
      role="status"
      data-testid={testId}
      className="type-body flex items-center gap-2 rounded-lg border border-green-200 bg-green-50 px-4 py-3 text-green-800 dark:border-green-900 dark:bg-green-950/50 dark:text-green-200"
    >
      <CircleCheck className="h-5 w-5 shrink-0" />
      {t(notice.key, notice.vars)}
    </p>
  );
}
