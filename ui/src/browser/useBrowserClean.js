import { useCallback, useState } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { t } from '../frame/i18n.js';
import { useAlive } from '../frame/useAlive.js';
import { useLatestScan } from '../frame/useLatestScan.js';
import { useCleanScanProgress } from '../frame/useCleanScanProgress.js';
import { useCategoryRows } from '../cleaner/useCategoryRows.js';
import { browserPaths, historyEntry } from './browserFiles.js';

// The core's failures are plain texts and are not shown; a script error shows its message.
const shownFailure = (failure, fallbackKey) => (failure instanceof Error ? failure.message : t(fallbackKey));

export function useBrowserClean() {
  const alive = useAlive();
  const [result, setResult] = useState(null);
  const { scanning, begin, end, stop } = useLatestScan(alive);
  const progress = useCleanScanProgress();
  const [cleaning, setCleaning] = useState(false);
  const [error, setError] = useState('');
  const [confirming, setConfirming] = useState(false);
  const [details, setDetails] = useState(null);
  const [history, setHistory] = useState([]);
  const rows = useCategoryRows();

  const scan = useCallback(async () => {
    const id = begin();
    progress.reset();
    setError('');
    try {
      const answer = await invoke(COMMANDS.scanForCleaning);
      if (alive.current) setResult(answer);
    } catch (failure) {
      if (alive.current) setError(shownFailure(failure, 'browser.scanFailed'));
    } finally {
      end(id);
    }
  }, [alive, begin, end, progress.reset]);

  const clean = useCallback(async () => {
    setConfirming(false);
    setCleaning(true);
    setError('');
    const paths = browserPaths(result, rows);
    if (paths.length === 0) {
      setError(t('browser.nothingToClean'));
      setCleaning(false);
      return;
    }
    try {
      const outcome = await invoke(COMMANDS.deleteFiles, { paths });
      if (!alive.current) return;
      setHistory((entries) => [historyEntry(outcome), ...entries]);
      await scan();
    } catch (failure) {
      if (alive.current) setError(shownFailure(failure, 'browser.cleanFailed'));
    } finally {
      if (alive.current) setCleaning(false);
    }
  }, [alive, result, rows, scan]);

  return {
    result,
    rows,
    scanning,
    progress,
    cleaning,
    error,
    confirming,
    details,
    history,
    scan,
    stop,
    clean,
    openConfirmation: () => setConfirming(true),
    closeConfirmation: () => setConfirming(false),
    openDetails: setDetails,
    closeDetails: () => setDetails(null),
  };
}
