import { useCallback, useEffect, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { t } from '../frame/i18n.js';
import { useAlive } from '../frame/useAlive.js';
import { useLatestScan } from '../frame/useLatestScan.js';
import { useCleanScanProgress } from '../frame/useCleanScanProgress.js';
import { useCategoryRows } from './useCategoryRows.js';
import { mergeSelection, runReport, startSelection, tickedCategories, toggled } from './categories.js';

// State of the system-cleaning tab. It lives in the cleaner screen, so it survives tab switches.
export function useSystemClean() {
  const alive = useAlive();
  const [result, setResult] = useState(null);
  const { scanning, begin, end, stop } = useLatestScan(alive);
  const progress = useCleanScanProgress();
  const [cleaning, setCleaning] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState('');
  const [selection, setSelection] = useState(startSelection);
  const [details, setDetails] = useState(null);
  const [report, setReport] = useState(null);
  const rows = useCategoryRows();

  // Merged on every answer, and once more when the rows arrive after one.
  useEffect(() => setSelection((current) => mergeSelection(current, result, rows)), [result, rows]);

  const scan = useCallback(async () => {
    const id = begin();
    progress.reset();
    setError('');
    try {
      const answer = await invoke(COMMANDS.scanForCleaning);
      if (!alive.current) return;
      setResult(answer);
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    } finally {
      end(id);
    }
  }, [alive, begin, end, progress.reset]);

  const toggle = useCallback((category) => setSelection((current) => toggled(current, category)), []);

  // Nothing is deleted before the question is answered.
  const askClean = useCallback(() => {
    setReport(null);
    if (tickedCategories(selection).length === 0) {
      setError(t('cleaner.nothingTicked'));
      return;
    }
    setError('');
    setConfirming(true);
  }, [selection]);

  // Once started, a run goes to its end even if the screen is left; only its display is dropped.
  // The figures are measured again afterwards, so the rows show what is left.
  const cleanAll = useCallback(async () => {
    setConfirming(false);
    setCleaning(true);
    setError('');
    setReport(null);
    const outcomes = [];
    let lastFailure = '';
    for (const category of tickedCategories(selection)) {
      // Each category starts afresh, so only a failure of the last one stays on screen.
      lastFailure = '';
      if (alive.current) setError('');
      try {
        outcomes.push({ ...(await invoke(COMMANDS.cleanCategory, { category })), category });
      } catch (failure) {
        lastFailure = t('cleaner.failed', { text: errorText(failure) });
        if (alive.current) setError(lastFailure);
      }
    }
    if (!alive.current) return;
    if (outcomes.length > 0) setReport(runReport(outcomes));
    setCleaning(false);
    await scan();
    if (alive.current && lastFailure) setError(lastFailure);
  }, [alive, selection, scan]);

  return {
    result,
    rows,
    scanning,
    progress,
    cleaning,
    confirming,
    error,
    selection,
    details,
    report,
    scan,
    stop,
    toggle,
    askClean,
    cleanAll,
    closeConfirmation: () => setConfirming(false),
    openDetails: setDetails,
    closeDetails: () => setDetails(null),
  };
}
