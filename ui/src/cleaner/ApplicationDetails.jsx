import { useMemo } from 'react';
import { FileList } from '../frame/FileList.jsx';
import { Dialog } from '../frame/Dialog.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { middleCut } from '../frame/middleCut.js';
import { filesOfApplication } from './cleaners.js';
import { KeepButton } from '../settings/KeepButton.jsx';

// One application's rows with the core's figures, then its files (a kept one stays listed, marked
// kept, and leaves the screen's figures).
export function ApplicationDetails({ result, app, kept, onKeep, onClose }) {
  const files = useMemo(() => filesOfApplication(result, app.id), [result, app.id]);
  return (
    <Dialog
      title={t('cleaner.detailsTitle', { name: app.label })}
      titleClassName="type-subheading"
      onClose={onClose}
      className="max-w-[42rem]"
      testId="application-details-panel"
    >
      <ul className="type-body mb-3 space-y-1" data-testid="application-details-rows">
        {app.rows.map((row) => (
          <li key={row.id} className="flex justify-between gap-4">
            <span>{row.label}</span>
            <span className="shrink-0 text-slate-600 dark:text-slate-400">
              {formatNumber(row.filesCount)} {t('cleaner.files')} • {formatBytes(row.spaceToFree)}
            </span>
          </li>
        ))}
      </ul>
      <FileList
        files={files}
        label={app.label}
        pathText={middleCut}
        rowAction={(file, index) => (
          // Keyed by path: a row drawn again for another file starts with that file's state.
          <KeepButton
            key={file.path}
            path={file.path}
            kept={kept.has(file.path)}
            onKept={onKeep}
            testId={`details-keep-${index}`}
          />
        )}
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
