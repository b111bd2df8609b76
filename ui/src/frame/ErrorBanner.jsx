import { TriangleAlert, X } from 'lucide-react';
import { t } from './i18n.js';

// A screen's error text in red, or nothing when there is none. With onClose it can be dismissed;
// the text sits in `<testId>-text` and the button is `<testId>-close`.
export function ErrorBanner({ text, Icon = TriangleAlert, testId, onClose }) {
  if (!text) return null;
  return (
    <div
      role="alert"
      data-testid={testId}
      className="flex items-center gap-3 rounded-lg border border-red-200 bg-red-50 px-4 py-3 text-red-800 dark:border-red-900 dark:bg-red-950/50 dark:text-red-200"
    >
      <Icon className="h-5 w-5 shrink-0" />
      <span className="type-body flex-1" data-testid={testId ? `${testId}-text` : undefined}>
        {text}
      </span>
      {onClose && (
        <button
          type="button"
          aria-label={t('confirm.close')}
          data-testid={testId ? `${testId}-close` : undefined}
          onClick={onClose}
          className="rounded p-1 hover:bg-red-100 dark:hover:bg-red-900/50"
        >
          <X className="h-4 w-4" />
        </button>
      )}
    </div>
  );
}
