import { Broom, CircleCheck, Globe, Search, TriangleAlert } from 'lucide-react';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { ProgressRing } from '../frame/ProgressRing.jsx';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { t } from '../frame/i18n.js';
import { categoryLabel } from '../cleaner/categories.js';
import { useBrowserClean } from './useBrowserClean.js';
import { SummaryCards } from './SummaryCards.jsx';
import { BrowserCards } from './BrowserCards.jsx';
import { CleanReport } from '../cleaner/CleanReport.jsx';
import { History } from './History.jsx';
import { Confirmation } from './Confirmation.jsx';
import { BrowserDetails } from './BrowserDetails.jsx';

function Notice({ Icon, iconClass, text, testId }) {
  return (
    <div className="flex flex-col items-center gap-3 py-16 text-slate-600 dark:text-slate-400" data-testid={testId}>
      <Icon className={iconClass} />
      <p className="type-body">{text}</p>
    </div>
  );
}

export function Browser() {
  const state = useBrowserClean();
  const { result, rows, browsers, shown, scanning, cleaning, error, history, progress, report } = state;
  const details = browsers.find((browser) => browser.id === state.details);

  let content = null;
  if (scanning) {
    content = (
      <ProgressRing
        percent={progress.percent}
        label={
          progress.current ? `${t('browser.scanning')} ${categoryLabel(progress.current, rows)}` : t('browser.scanning')
        }
        stopLabel={t('cleaner.stopScan')}
        stopTestId="browser-stop"
        onStop={state.stop}
      />
    );
  } else if (!result) {
    content = (
      <Notice Icon={Globe} iconClass="h-16 w-16 text-slate-400" text={t('browser.start')} testId="browser-start" />
    );
  } else if (browsers.length === 0) {
    // Without the definitions no browser is known, so "none" would not be true.
    content = state.listingFailed ? null : (
      <Notice
        Icon={CircleCheck}
        iconClass="h-16 w-16 text-green-500"
        text={t('browser.nothing')}
        testId="browser-nothing"
      />
    );
  } else {
    content = (
      <>
        <SummaryCards totals={shown.total} browserCount={browsers.length} historyCount={history.length} />
        <BrowserCards
          browsers={browsers}
          shown={shown}
          selection={state.selection}
          onToggle={state.toggle}
          onOpen={state.openDetails}
        />
      </>
    );
  }

  return (
    <div className="space-y-6">
      <ScreenTitle titleKey="browser.title" subtitleKey="browser.subtitle" Icon={Globe} />
      <div className="flex flex-wrap gap-3">
        <button
          type="button"
          className="btn-primary"
          data-testid="browser-scan"
          disabled={scanning}
          onClick={state.scan}
        >
          <Search className="h-4 w-4" />
          {scanning ? t('cleaner.scanning') : t('browser.scan')}
        </button>
        {browsers.length > 0 && (
          <button
            type="button"
            data-testid="browser-clean-all"
            disabled={cleaning}
            onClick={state.openConfirmation}
            className="type-caption flex items-center gap-2 rounded-lg bg-green-700 px-4 py-2 font-medium text-white hover:bg-green-800 disabled:cursor-not-allowed disabled:opacity-60"
          >
            <Broom className="h-4 w-4" />
            {cleaning ? t('cleaner.cleaning') : t('browser.cleanAll')}
          </button>
        )}
      </div>
      <ErrorBanner text={error} Icon={TriangleAlert} testId="browser-error" />
      {/* The history tells what went; this tells what a clean left and why. */}
      {report && (report.skipped.length > 0 || report.notes.length > 0) && <CleanReport report={report} />}
      {content}
      <History entries={history} />
      {state.confirming && (
        <Confirmation
          browsers={state.ticked}
          totals={shown.total}
          onCancel={state.closeConfirmation}
          onConfirm={state.clean}
        />
      )}
      {details && result && <BrowserDetails result={result} browser={details} onClose={state.closeDetails} />}
    </div>
  );
}
