import { CircleAlert, Search } from 'lucide-react';
import { AlertBanner } from '../shell/AlertBanner.jsx';
import { ProgressRing } from '../shell/ProgressRing.jsx';
import { t } from '../shell/i18n.js';
import { ScanResults } from './ScanResults.jsx';
import { CategoryDetails } from './CategoryDetails.jsx';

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

export function SystemTab({ state, percent }) {
  const { result, scanning, error, details } = state;
  let content;
  if (scanning) {
    content = (
      <ProgressRing
        percent={percent}
        label={t('cleaner.scanning')}
        stopLabel="Arrêter l'analyse"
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
      {error && <AlertBanner text={error} Icon={CircleAlert} testId="cleaner-error" />}
      {content}
      {details && result && <CategoryDetails result={result} category={details} onClose={state.closeDetails} />}
    </div>
  );
}
