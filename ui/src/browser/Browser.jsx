import { useRef } from 'react';
import { Broom, CircleCheck, Globe, Search, TriangleAlert } from 'lucide-react';
import { AlertBanner } from '../shell/AlertBanner.jsx';
import { ProgressRing } from '../shell/ProgressRing.jsx';
import { ScreenTitle } from '../shell/ScreenTitle.jsx';
import { useEvent } from '../shell/useEvent.js';
import { useTimedProgress } from '../shell/useTimedProgress.js';
import { browserCategories } from './browserFiles.js';
import { useBrowserClean } from './useBrowserClean.js';
import { SummaryCards } from './SummaryCards.jsx';
import { CategoryCards } from './CategoryCards.jsx';
import { History } from './History.jsx';
import { Confirmation } from './Confirmation.jsx';
import { BrowserDetails } from './BrowserDetails.jsx';

function Notice({ Icon, iconClass, text, testId }) {
  return (
    <div className="flex flex-col items-center gap-3 py-16 text-slate-500 dark:text-slate-400" data-testid={testId}>
      <Icon className={iconClass} />
      <p className="type-body">{text}</p>
    </div>
  );
}

// Texts other than the title and subtitle are fixed French, whatever the language.
export function Browser() {
  const state = useBrowserClean();
  const { result, scanning, cleaning, error, history, details } = state;
  const percent = useTimedProgress(scanning);
  const categories = browserCategories(result);

  // The ring is driven by time; the core's progress is kept for nothing on screen yet.
  const progress = useRef(null);
  useEvent('clean-scan-progress', (event) => (progress.current = event.payload));

  let content = null;
  if (scanning) {
    content = (
      <ProgressRing
        percent={percent}
        label="Analyse des navigateurs en cours..."
        stopLabel="Arrêter l'analyse"
        stopTestId="browser-stop"
        onStop={state.stop}
      />
    );
  } else if (!result) {
    content = (
      <Notice
        Icon={Globe}
        iconClass="h-16 w-16 text-slate-400"
        text={'Cliquez sur "Analyser les navigateurs" pour commencer'}
        testId="browser-start"
      />
    );
  } else if (categories.length === 0) {
    content = (
      <Notice
        Icon={CircleCheck}
        iconClass="h-16 w-16 text-green-500"
        text="Aucun cache de navigateur à nettoyer"
        testId="browser-nothing"
      />
    );
  } else {
    content = (
      <>
        <SummaryCards categories={categories} historyCount={history.length} />
        <CategoryCards categories={categories} onOpen={state.openDetails} />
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
          {scanning ? 'Analyse en cours...' : 'Analyser les navigateurs'}
        </button>
        {categories.length > 0 && (
          <button
            type="button"
            data-testid="browser-clean-all"
            disabled={cleaning}
            onClick={state.openConfirmation}
            className="type-caption flex items-center gap-2 rounded-lg bg-green-500 px-4 py-2 font-medium text-white hover:bg-green-600 disabled:cursor-not-allowed disabled:opacity-60"
          >
            <Broom className="h-4 w-4" />
            {cleaning ? 'Nettoyage...' : 'Nettoyer tout'}
          </button>
        )}
      </div>
      {error && <AlertBanner text={error} Icon={TriangleAlert} testId="browser-error" />}
      {content}
      <History entries={history} />
      {state.confirming && (
        <Confirmation categories={categories} onCancel={state.closeConfirmation} onConfirm={state.clean} />
      )}
      {details && result && <BrowserDetails result={result} category={details} onClose={state.closeDetails} />}
    </div>
  );
}
