import { useCallback, useState } from 'react';
import { invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';
import { useLatestScan } from '../shell/useLatestScan.js';
import { CLEAN_FAILED, NOTHING_TO_CLEAN, SCAN_FAILED, browserPaths, historyEntry } from './browserFiles.js';

// The core's failures are plain texts and are not shown; a script error shows its message.
const shownFailure = (failure, fallback) => (failure instanceof Error ? failure.message : fallback);

export function useBrowserClean() {
  const alive = useAlive();
  const [result, setResult] = useState(null);
  const { scanning, begin, end, stop } = useLatestScan(alive);
  const [cleaning, setCleaning] = useState(false);
  const [error, setError] = useState('');
  const [confirming, setConfirming] = useState(false);
  const [details, setDetails] = useState(null);
  const [history, setHistory] = useState([]);

  const scan = useCallback(async () => {
    const id = begin();
    setError('');
    try {
      const answer = await invoke('scan_for_cleaning_cmd');
      if (alive.current) setResult(answer);
    } catch (failure) {
      if (alive.current) setError(shownFailure(failure, SCAN_FAILED));
    } finally {
      end(id);
    }
  }, [alive, begin, end]);

  const clean = useCallback(async () => {
    setConfirming(false);
    setCleaning(true);
    setError('');
    const paths = browserPaths(result);
    if (paths.length === 0) {
      setError(NOTHING_TO_CLEAN);
      setCleaning(false);
      return;
    }
    try {
      const outcome = await invoke('delete_files_cmd', { paths });
      if (!alive.current) return;
      setHistory((entries) => [historyEntry(outcome), ...entries]);
      await scan();
    } catch (failure) {
      if (alive.current) setError(shownFailure(failure, CLEAN_FAILED));
    } finally {
      if (alive.current) setCleaning(false);
    }
  }, [alive, result, scan]);

  return {
    result,
    scanning,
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
