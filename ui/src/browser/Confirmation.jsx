import { ConfirmDialog, deletionQuestion } from '../frame/ConfirmDialog.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';

// Says what goes: the cache files the scan listed, nothing else (no cookie, no history, no login).
export function Confirmation({ totals, onCancel, onConfirm }) {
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
      <p>{t('browser.removes')}</p>
      <ul className="list-disc space-y-1 pl-5">
        <li>{t('browser.removesBrowserCaches')}</li>
        <li>{t('browser.removesAppCaches')}</li>
      </ul>
      <p>{t('browser.keeps')}</p>
    </ConfirmDialog>
  );
}
