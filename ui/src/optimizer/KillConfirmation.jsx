import { ConfirmDialog } from '../frame/ConfirmDialog.jsx';
import { t } from '../frame/i18n.js';
import { killQuestion } from './optimizerRules.js';

// Asked in the page rather than through the web view's own dialog, which would block the page's
// timers and cannot be driven by the end-to-end tests.
export function KillConfirmation({ hog, onCancel, onConfirm }) {
  return (
    <ConfirmDialog
      title={t('optimizer.killTitle')}
      question={<span data-testid="optimizer-kill-question">{killQuestion(hog)}</span>}
      confirmLabel={t('optimizer.kill')}
      cancelLabel={t('optimizer.cancel')}
      onConfirm={onConfirm}
      onCancel={onCancel}
      testId="optimizer-kill-confirmation"
      confirmTestId="optimizer-kill-confirm"
      cancelTestId="optimizer-kill-cancel"
    />
  );
}
