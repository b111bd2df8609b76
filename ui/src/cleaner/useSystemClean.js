import { useCallback, useState } from 'react';
import { errorText, invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';
import { useLatestScan } from '../shell/useLatestScan.js';
import {
  CLEANERS,
  NOTHING_TICKED,
  mergeSelection,
  runReport,
  startSelection,
  tickedCategories,
  toggled,
} from './categories.js';

// State of the system-cleaning tab. It lives in the cleaner screen, so it survives tab switches.
export function useSystemClean() {
  const alive = useAlive();
  const [result, setResult] = useState(null);
  const { scanning, begin, end, stop } = useLatestScan(alive);
  const [cleaning, setCleaning] = useState(false);
  const [error, setError] = useState('');
  const [selection, setSelection] = useState(startSelection);
  const [details, setDetails] = useState(null);
  const [report, setReport] = useState(null);

  const scan = useCallback(async () => {
    const id = begin();
    setError('');
    try {
      const answer = await invoke('scan_for_cleaning_cmd');
      if (!alive.current) return;
      setResult(answer);
      setSelection((current) => mergeSelection(current, answer));
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    } finally {
      end(id);
    }
  }, [alive, begin, end]);

  const toggle = useCallback((category) => setSelection((current) => toggled(current, category)), []);

  // Once started, a run goes to its end even if the screen is left; only its display is dropped.
  const cleanAll = useCallback(async () => {
    setCleaning(true);
    setError('');
    setReport(null);
    const ticked = tickedCategories(selection);
    if (ticked.length === 0) {
      setError(NOTHING_TICKED);
      setCleaning(false);
      return;
    }
    const outcomes = [];
    for (const category of ticked) {
      // Each category starts afresh, so only a failure of the last one stays on screen.
      if (alive.current) setError('');
      const command = CLEANERS[category];
      if (!command) continue;
      try {
        outcomes.push({ ...(await invoke(command)), category });
      } catch (failure) {
        if (alive.current) setError(`Error: ${errorText(failure)}`);
      }
    }
    if (!alive.current) return;
    if (outcomes.length > 0) setReport(runReport(outcomes));
    setCleaning(false);
  }, [alive, selection]);

  return {
    result,
    scanning,
    cleaning,
    error,
    selection,
    details,
    report,
    scan,
    stop,
    toggle,
    cleanAll,
    openDetails: setDetails,
    closeDetails: () => setDetails(null),
  };
}
