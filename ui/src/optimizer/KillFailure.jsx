import { CircleX } from 'lucide-react';
import { Dialog } from '../frame/Dialog.jsx';
import { t } from '../frame/i18n.js';

// The kill failure is an alert the user closes, drawn in the page like the confirmation.
export function KillFailure({ text, onClose }) {
  return (
    <Dialog
      title={t('optimizer.killFailedTitle')}
      onClose={onClose}
      className="max-w-md"
      testId="optimizer-kill-error"
      icon={<CircleX className="h-5 w-5 shrink-0 text-red-700 dark:text-red-300" />}
    >
      <p role="alert" className="type-body text-red-800 dark:text-red-200">
        <span data-testid="optimizer-kill-error-text">{text}</span>
      </p>
      <div className="mt-6 flex justify-end">
        <button type="button" data-testid="optimizer-kill-error-close" onClick={onClose} className="btn-primary">
          OK
        </button>
      </div>
    </Dialog>
  );
}
