import { useEffect, useState } from 'react';
import { Dialog } from '../frame/Dialog.jsx';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { t } from '../frame/i18n.js';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { exportName } from './historyDays.js';

// Where to save the export: a new file, offered in the home folder under the day's date.
export function ExportDialog({ format, onClose, onDone }) {
  const [path, setPath] = useState('');
  const [error, setError] = useState('');
  useEffect(() => {
    invoke(COMMANDS.getHomeDir).then(
      (home) => setPath((typed) => typed || exportName(String(home), format)),
      () => {},
    );
  }, [format]);
  const save = (event) => {
    event.preventDefault();
    invoke(COMMANDS.exportHistory, { format, path }).then(onDone, (failure) => setError(errorText(failure)));
  };
  return (
    <Dialog
      title={t('history.exportTitle', { format: format.toUpperCase() })}
      onClose={onClose}
      testId="history-export-dialog"
    >
      <form onSubmit={save} className="space-y-3">
        <label className="type-body block" htmlFor="history-export-path">
          {t('history.saveAs')}
        </label>
        <input
          id="history-export-path"
          data-testid="history-export-path"
          data-autofocus
          value={path}
          onChange={(event) => setPath(event.target.value)}
          className="type-body w-full rounded-lg border border-slate-300 bg-white px-3 py-2 font-mono dark:border-slate-700 dark:bg-slate-800"
        />
        <ErrorBanner text={error} testId="history-export-error" />
        <div className="flex justify-end gap-2">
          <button type="button" onClick={onClose} className="type-body rounded-lg px-4 py-2">
            {t('confirm.cancel')}
          </button>
          <button type="submit" data-testid="history-export-save" className="btn-primary rounded-lg px-4 py-2">
            {t('history.save')}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
