import { CircleAlert, Search } from 'lucide-react';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { ProgressRing } from '../frame/ProgressRing.jsx';
import { ConfirmDialog, deletionQuestion } from '../frame/ConfirmDialog.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import { nameList } from '../frame/nameList.js';
import { ScanResults } from './ScanResults.jsx';
import { ApplicationDetails } from './ApplicationDetails.jsx';
import { categoryLabel } from './categories.js';

function ScanCard({ onScan }) {
  return (
    <div className="card space-y-4 p-6">
      <h3 className="type-subheading">{t('cleaner.scanYourComputer')}</h3>
      <button type="button" className="btn-primary w-full" data-testid="cleaner-scan" onClick={onScan}>
        <Search className="h-4 w-4" />
        {t('cleaner.scanNow')}
      </button>
    </div>
  );
}

// Names what goes (the applications) and how much: the figures the screen shows for the ticked ones.
function CleanConfirmation({ state }) {
  const { total } = state.shown;
  return (
    <ConfirmDialog
      deletes
      title={t('confirm.deleteTitle')}
      question={deletionQuestion(total.files, formatBytes(total.bytes))}
      confirmLabel={t('cleaner.cleanAll')}
      onConfirm={state.cleanAll}
      onCancel={state.closeConfirmation}
      testId="clean-confirmation"
      confirmTestId="clean-confirm"
      cancelTestId="clean-cancel"
    >
      <p data-testid="clean-confirmation-names">{nameList(state.ticked.map((app) => app.label))}</p>
    </ConfirmDialog>
  );
}

export function SystemTab({ state }) {
  const { result, scanning, error, progress } = state;
  const details = state.apps.find((app) => app.id === state.details);
  let content;
  if (scanning) {
    content = (
      <ProgressRing
        percent={progress.percent}
        label={
          progress.current
            ? `${t('cleaner.scanning')} ${categoryLabel(progress.current, state.rows)}`
            : t('cleaner.scanning')
        }
        stopLabel={t('cleaner.stopScan')}
        stopTestId="cleaner-stop"
        onStop={state.stop}
      />
    );
  } else if (result) {
    content = <ScanResults state={state} />;
  } else {
    content = <ScanCard onScan={state.scan} />;
  }
  return (
    <div className="space-y-6">
      <ErrorBanner text={error} Icon={CircleAlert} testId="cleaner-error" />
      {content}
      {details && result && (
        <ApplicationDetails
          result={result}
          app={details}
          kept={state.kept}
          onKeep={state.keep}
          onClose={state.closeDetails}
        />
      )}
      {state.confirming && result && <CleanConfirmation state={state} />}
    </div>
  );
}
