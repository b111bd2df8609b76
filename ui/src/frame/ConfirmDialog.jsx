import { useState } from 'react';
import { ShieldCheck, TriangleAlert } from 'lucide-react';
import { Dialog } from './Dialog.jsx';
import { formatNumber, t } from './i18n.js';
import { nameList, pathNames } from './nameList.js';
import { safeModeOn, turnOffSafeMode } from './settings.js';

const SCALE_IN = {
  initial: { opacity: 0, scale: 0.9 },
  animate: { opacity: 1, scale: 1 },
  transition: { duration: 0.2 },
};

const cancelClass =
  'type-body rounded-lg bg-slate-200 px-4 py-2 font-medium text-slate-800 hover:bg-slate-300 dark:bg-slate-700 dark:text-slate-100 dark:hover:bg-slate-600';
const confirmClass = 'type-body rounded-lg bg-red-700 px-4 py-2 font-medium text-white hover:bg-red-800';

// The one question asked before the window acts on the person's files or records. The safe choice
// (cancel) has the focus. `deletes` marks a permanent deletion, the only act safe mode stands in
// the way of: while it is on the question says so, and confirming turns it off first (the frame
// then says so, with the way back), so nothing is ever deleted for good without that click. A move
// to the Trash can be undone and never touches safe mode.
export function ConfirmDialog({
  title,
  question,
  children,
  confirmLabel,
  cancelLabel,
  onConfirm,
  onCancel,
  deletes = false,
  testId,
  confirmTestId,
  cancelTestId,
}) {
  const [safe] = useState(() => deletes && safeModeOn());
  const confirm = () => {
    if (safe) turnOffSafeMode();
    onConfirm();
  };
  return (
    <Dialog
      title={title}
      onClose={onCancel}
      className="max-w-md"
      testId={testId}
      panelMotion={SCALE_IN}
      icon={
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-orange-100 dark:bg-orange-950">
          <TriangleAlert className="h-5 w-5 text-orange-700 dark:text-orange-300" />
        </span>
      }
    >
      <div className="type-body space-y-3 text-slate-700 dark:text-slate-300">
        <p className="break-words" data-testid={testId ? `${testId}-sentence` : undefined}>
          {question}
        </p>
        {children}
        {safe && (
          <p
            className="flex items-start gap-2 rounded-lg bg-blue-50 p-3 text-blue-900 dark:bg-blue-950/60 dark:text-blue-100"
            data-testid="safe-mode-note"
          >
            <ShieldCheck className="h-4 w-4 shrink-0" />
            {t('confirm.safeModeOn')}
          </p>
        )}
      </div>
      <div className="mt-6 flex flex-wrap justify-end gap-3">
        <button type="button" data-autofocus data-testid={cancelTestId} onClick={onCancel} className={cancelClass}>
          {cancelLabel ?? t('confirm.cancel')}
        </button>
        <button type="button" data-testid={confirmTestId} onClick={confirm} className={confirmClass}>
          {safe ? t('confirm.turnOffSafeModeAndDelete') : confirmLabel}
        </button>
      </div>
    </Dialog>
  );
}

// "Supprimer 722 fichiers (389 MB) ? Cette action est définitive."
export function deletionQuestion(count, size) {
  const n = Number(count) || 0;
  const key = size ? 'confirm.deleteFilesSized' : 'confirm.deleteFiles';
  return t(n === 1 ? `${key}One` : key, { count: formatNumber(n), size });
}

// "Mettre 3 fichiers (1.2 GB) à la corbeille ? Vous pourrez les y retrouver."
export function trashQuestion(count, size) {
  const n = Number(count) || 0;
  return t(n === 1 ? 'confirm.trashFilesOne' : 'confirm.trashFiles', { count: formatNumber(n), size });
}

// The question that names the files: "Supprimer /home/u/a.iso (700 MB) ? …" for one, else the first
// few paths, how many more and the total. `act` is 'delete' or 'trash'; `size` is the formatted
// total, left out when not every size is known.
export function namedFilesQuestion(act, paths, size = '') {
  const list = [...paths];
  const sized = size ? ` (${size})` : '';
  if (list.length === 1) return t(`confirm.${act}Named`, { name: pathNames(list)[0], size: sized });
  return t(`confirm.${act}NamedMany`, {
    count: formatNumber(list.length),
    size: sized,
    names: nameList(pathNames(list)),
  });
}
