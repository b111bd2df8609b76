import { ConfirmDialog, deletionQuestion } from '../frame/ConfirmDialog.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import { nameList } from '../frame/nameList.js';

// Says what goes: the ticked browsers, what of them the scan listed, and how much.
export function Confirmation({ browsers, totals, onCancel, onConfirm }) {
  const parts = [...new Set(browsers.flatMap((browser) => browser.rows.map((row) => row.label)))];
  return (
    <ConfirmDialog
      deletes
      title={t('browser.warning')}
      question={deletionQuestion(totals.files, formatBytes(totals.bytes))}
      confirmLabel={t('browser.confirm')}
      onConfirm={onConfirm}
      onCancel={onCancel}
      testId="browser-confirmation"
      confirmTestId="browser-confirm"
      cancelTestId="browser-cancel"
    >
      <p data-testid="browser-confirmation-names">{nameList(browsers.map((browser) => browser.label))}</p>
      {parts.length > 0 && (
        <p data-testid="browser-confirmation-parts">{t('browser.removes', { parts: parts.join(', ') })}</p>
      )}
    </ConfirmDialog>
  );
}
