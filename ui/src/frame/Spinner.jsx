import { LoaderCircle } from 'lucide-react';
import { t } from './i18n.js';

// What every screen shows while it waits for the core.
export function Spinner({ testId, className = 'py-12' }) {
  return (
    <div
      className={'flex justify-center ' + className}
      data-testid={testId}
      role="status"
      aria-label={t('common.loading')}
    >
      <LoaderCircle className="h-10 w-10 animate-spin text-blue-500" />
    </div>
  );
}
