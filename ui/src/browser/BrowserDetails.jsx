import { useMemo } from 'react';
import { X } from 'lucide-react';
import { FileList } from '../frame/FileList.jsx';
import { Dialog } from '../frame/Dialog.jsx';
import { t } from '../frame/i18n.js';
import { categoryLabel } from '../cleaner/categories.js';
import { browserFilesOf } from './browserFiles.js';

export function BrowserDetails({ result, rows, category, onClose }) {
  const files = useMemo(() => browserFilesOf(result, category), [result, category]);
  return (
    <Dialog
      title={categoryLabel(category, rows)}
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
      <FileList files={files} label={categoryLabel(category, rows)} />
    </Dialog>
  );
}
