import { useMemo } from 'react';
import { X } from 'lucide-react';
import { FileList } from '../frame/FileList.jsx';
import { Dialog } from '../frame/Dialog.jsx';
import { t } from '../frame/i18n.js';
import { middleCut } from '../frame/middleCut.js';
import { filesOfApplication } from '../cleaner/cleaners.js';

export function BrowserDetails({ result, browser, onClose }) {
  const files = useMemo(() => filesOfApplication(result, browser.id), [result, browser.id]);
  return (
    <Dialog
      title={browser.label}
      titleClassName="type-subheading"
      onClose={onClose}
      className="max-w-[56rem]"
      testId="browser-details-panel"
      action={
        <button
          type="button"
          aria-label={t('confirm.close')}
          data-testid="details-close"
          onClick={onClose}
          className="rounded-md p-1 text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800"
        >
          <X className="h-4 w-4" />
        </button>
      }
    >
      <FileList files={files} label={browser.label} pathText={middleCut} />
    </Dialog>
  );
}
