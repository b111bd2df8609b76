import { ChartColumn, Search, Trash, Trash2 } from 'lucide-react';
import { ProgressRing } from '../frame/ProgressRing.jsx';
import { ConfirmDialog, namedFilesQuestion } from '../frame/ConfirmDialog.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { searchLabel, selectedSize } from './largeFiles.js';
import { LargeFileTable } from './LargeFileTable.jsx';

function Message({ notice: { text, ok } }) {
  return (
    <p
      role={ok ? 'status' : 'alert'}
      data-testid="large-files-message"
      className={
        'type-body rounded-lg px-3 py-2 ' +
        (ok
          ? 'bg-green-50 text-green-800 dark:bg-green-950/50 dark:text-green-200'
          : 'bg-red-50 text-red-800 dark:bg-red-950/50 dark:text-red-200')
      }
    >
      {text}
    </p>
  );
}

// The question names what goes and its total, as the sizes last listed give it.
function question(act, state) {
  const total = selectedSize(state.sizes, state.selection);
  return namedFilesQuestion(act, state.selection, total === null ? '' : formatBytes(total));
}

export function LargeFilesTab({ state }) {
  const { files, searching, searchedOnce, selection, deleting, message, progress } = state;
  return (
    <div className="space-y-6">
      <div className="flex justify-end">
        <button
          type="button"
          className="btn-primary"
          data-testid="large-files-search"
          disabled={searching}
          onClick={state.search}
        >
          <Search className="h-4 w-4" />
          {searchLabel(searching, searchedOnce)}
        </button>
      </div>
      {searching && (
        <ProgressRing
          percent={null}
          figures={t('largeFiles.examined', { count: formatNumber(progress?.filesScanned ?? 0) })}
          label={t('largeFiles.lookingFor')}
          stopLabel={t('largeFiles.stop')}
          stopTestId="large-files-stop"
          onStop={state.stop}
        />
      )}
      {!searching && files.length === 0 && message && <Message notice={message} />}
      {!searching && files.length > 0 && (
        <div className="card space-y-4 p-6">
          <div className="flex items-center justify-between gap-4">
            <h3 className="type-subheading flex items-center gap-2">
              <ChartColumn className="h-5 w-5 text-blue-500" />
              {t('largeFiles.top', { count: files.length })}
            </h3>
            {selection.size > 0 && (
              <div className="flex flex-wrap items-center gap-2">
                <button
                  type="button"
                  data-testid="large-files-delete"
                  disabled={deleting}
                  onClick={state.askRemove}
                  className="type-caption flex items-center gap-2 rounded-lg px-3 py-2 font-medium text-red-700 hover:bg-red-50 disabled:cursor-not-allowed disabled:opacity-60 dark:text-red-300 dark:hover:bg-red-950/50"
                >
                  <Trash2 className="h-4 w-4" />
                  {deleting ? t('largeFiles.deleting') : t('largeFiles.delete', { count: selection.size })}
                </button>
                <button
                  type="button"
                  data-testid="large-files-trash"
                  disabled={deleting}
                  onClick={state.askTrash}
                  className="btn-primary type-caption disabled:cursor-not-allowed disabled:opacity-60"
                >
                  <Trash className="h-4 w-4" />
                  {deleting ? t('largeFiles.deleting') : t('largeFiles.trash', { count: selection.size })}
                </button>
              </div>
            )}
          </div>
          {message && <Message notice={message} />}
          <LargeFileTable files={files} selection={selection} onToggle={state.toggle} onToggleAll={state.toggleAll} />
        </div>
      )}
      {state.confirming === 'trash' && (
        <ConfirmDialog
          title={t('confirm.trashTitle')}
          question={question('trash', state)}
          confirmLabel={t('confirm.trash')}
          onConfirm={state.remove}
          onCancel={state.closeConfirmation}
          testId="large-files-trash-confirmation"
          confirmTestId="large-files-confirm"
          cancelTestId="large-files-cancel"
        />
      )}
      {state.confirming === 'delete' && (
        <ConfirmDialog
          deletes
          title={t('confirm.deleteTitle')}
          question={question('delete', state)}
          confirmLabel={t('confirm.delete')}
          onConfirm={state.remove}
          onCancel={state.closeConfirmation}
          testId="large-files-confirmation"
          confirmTestId="large-files-confirm"
          cancelTestId="large-files-cancel"
        />
      )}
    </div>
  );
}
