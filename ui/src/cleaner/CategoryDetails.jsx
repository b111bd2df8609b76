import { useMemo } from 'react';
import { FileList } from '../frame/FileList.jsx';
import { Dialog } from '../frame/Dialog.jsx';
import { t } from '../frame/i18n.js';
import { categoryLabel, filesOfCategory } from './categories.js';
import { KeepButton } from '../settings/KeepButton.jsx';

export function CategoryDetails({ result, rows, category, onClose }) {
  const files = useMemo(() => filesOfCategory(result, category), [result, category]);
  return (
    <Dialog
      title={t('cleaner.detailsTitle', { name: categoryLabel(category, rows) })}
      titleClassName="type-subheading"
      onClose={onClose}
      className="max-w-[42rem]"
      testId="category-details-panel"
    >
      <FileList
        files={files}
        label={categoryLabel(category, rows)}
        rowAction={(file, index) => <KeepButton path={file.path} testId={`details-keep-${index}`} />}
      />
      <button
        type="button"
        data-testid="details-close"
        onClick={onClose}
        className="type-body mt-4 self-end rounded-lg bg-blue-700 px-4 py-2 font-medium text-white hover:bg-blue-800"
      >
        {t('confirm.close')}
      </button>
    </Dialog>
  );
}
