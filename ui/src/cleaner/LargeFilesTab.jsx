import { ChartColumn, Search, Trash2 } from 'lucide-react';
import { ProgressRing } from '../shell/ProgressRing.jsx';
import { isSuccessMessage, searchLabel } from './largeFiles.js';
import { LargeFileTable } from './LargeFileTable.jsx';

// Every text of this tab is fixed French, whatever the language.
function Message({ text }) {
  const ok = isSuccessMessage(text);
  return (
    <p
      role={ok ? 'status' : 'alert'}
      data-testid="large-files-message"
      className={
        'type-body rounded-lg px-3 py-2 ' +
        (ok
          ? 'bg-green-50 text-green-700 dark:bg-green-950/50 dark:text-green-300'
          : 'bg-red-50 text-red-700 dark:bg-red-950/50 dark:text-red-300')
      }
    >
      {text}
    </p>
  );
}

export function LargeFilesTab({ state, percent }) {
  const { files, searching, searchedOnce, selection, deleting, message } = state;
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
          percent={percent}
          label="Recherche de fichiers volumineux..."
          stopLabel="Arrêter la recherche"
          stopTestId="large-files-stop"
          onStop={state.stop}
        />
      )}
      {!searching && files.length > 0 && (
        <div className="card space-y-4 p-6">
          <div className="flex items-center justify-between gap-4">
            <h3 className="type-subheading flex items-center gap-2">
              <ChartColumn className="h-5 w-5 text-blue-500" />
              Top {files.length} Fichiers Volumineux
            </h3>
            {selection.size > 0 && (
              <button
                type="button"
                data-testid="large-files-delete"
                disabled={deleting}
                onClick={state.remove}
                className="type-caption flex items-center gap-2 rounded-lg bg-red-500 px-3 py-2 font-medium text-white hover:bg-red-600 disabled:cursor-not-allowed disabled:opacity-60"
              >
                <Trash2 className="h-4 w-4" />
                {deleting ? 'Suppression...' : `Supprimer (${selection.size})`}
              </button>
            )}
          </div>
          {message && <Message text={message} />}
          <LargeFileTable files={files} selection={selection} onToggle={state.toggle} onToggleAll={state.toggleAll} />
        </div>
      )}
    </div>
  );
}
