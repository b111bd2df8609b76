import { ConfirmDialog } from '../frame/ConfirmDialog.jsx';
import { t } from '../frame/i18n.js';
import { disableQuestion } from './optimizerRules.js';

// Asked before an entry stops starting at sign-in; a piece of the desktop says what may stop
// working with it.
export function DisableConfirmation({ program, onCancel, onConfirm }) {
  const [first, ...more] = disableQuestion(program);
  return (
    <ConfirmDialog
      title={t('optimizer.disableTitle')}
      question={first}
      confirmLabel={t(program.desktop_service ? 'optimizer.disableAnyway' : 'optimizer.disable')}
      cancelLabel={t('optimizer.cancel')}
      onConfirm={onConfirm}
      onCancel={onCancel}
      testId="optimizer-disable-confirmation"
      confirmTestId="optimizer-disable-confirm"
      cancelTestId="optimizer-disable-cancel"
    >
      {more.map((line) => (
        <p key={line}>{line}</p>
      ))}
    </ConfirmDialog>
  );
}
