import { useCallback, useEffect, useMemo, useState } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { t } from '../frame/i18n.js';
import { useAlive } from '../frame/useAlive.js';
import { useLatestScan } from '../frame/useLatestScan.js';
import { useCleanScanProgress } from '../frame/useCleanScanProgress.js';
import { useCategoryRows } from '../cleaner/useCategoryRows.js';
import { useCleanerList } from '../cleaner/useCleanerList.js';
import {
  cleanReport,
  figures,
  foundApplications,
  inBrowsersGroup,
  mergeSelection,
  startSelection,
  tickedApplications,
  toggled,
} from '../cleaner/cleaners.js';
import { historyEntry } from './browserFiles.js';

// The core's failures are plain texts and are not shown; a script error shows its message.
const shownFailure = (failure, fallbackKey) => (failure instanceof Error ? failure.message : t(fallbackKey));

export function useBrowserClean() {
  const alive = useAlive();
  const [result, setResult] = useState(null);
  const { scanning, begin, end, stop } = useLatestScan(alive);
  const rows = useCategoryRows();
  const progress = useCleanScanProgress(rows.length);
  const { listing, error: listingError } = useCleanerList();
  const [cleaning, setCleaning] = useState(false);
  const [error, setError] = useState('');
  const [confirming, setConfirming] = useState(false);
  const [details, setDetails] = useState(null);
  const [history, setHistory] = useState([]);
  const [stored, setSelection] = useState(startSelection);
  const [report, setReport] = useState(null);

  // Only the browsers: an application cache or a package store is the Cleaner screen's.
  const browsers = useMemo(() => foundApplications(result, listing).filter(inBrowsersGroup), [result, listing]);
  // Read at once and kept for the next answer, as on the Cleaner screen.
  const selection = useMemo(() => mergeSelection(stored, browsers), [stored, browsers]);
  useEffect(() => setSelection(selection), [selection]);
  const shown = useMemo(() => figures(result, browsers, selection), [result, browsers, selection]);
  const ticked = useMemo(() => tickedApplications(browsers, selection), [browsers, selection]);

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

  // Nothing is asked when nothing would go.
  const openConfirmation = useCallback(() => {
    setReport(null);
    if (ticked.length === 0) {
      setError(t('browser.nothingTicked'));
    } else if (shown.total.files === 0 && shown.total.bytes === 0) {
      setError(t('browser.nothingToClean'));
    } else {
      setError('');
      setConfirming(true);
    }
  }, [ticked, shown]);

  const clean = useCallback(async () => {
    setConfirming(false);
    setCleaning(true);
    setError('');
    try {
      const answer = await invoke(COMMANDS.cleanCleaners, { ids: ticked.map((browser) => browser.id) });
      if (!alive.current) return;
      setHistory((entries) => [historyEntry(answer), ...entries]);
      setReport(cleanReport(answer, browsers));
      await scan();
    } catch (failure) {
      if (alive.current) setError(shownFailure(failure, 'browser.cleanFailed'));
    } finally {
      if (alive.current) setCleaning(false);
    }
  }, [alive, browsers, ticked, scan]);

  return {
    result,
    rows,
    browsers,
    shown,
    ticked,
    selection,
    scanning,
    progress,
    cleaning,
    // Without the definitions no browser is known: a scan then says it failed, not "none".
    error: error || (listingError && result ? t('browser.scanFailed') : ''),
    listingFailed: listingError !== '',
    confirming,
    details,
    history,
    report,
    scan,
    stop,
    clean,
    toggle: (id) => setSelection((current) => toggled(current, id)),
    openConfirmation,
    closeConfirmation: () => setConfirming(false),
    openDetails: setDetails,
    closeDetails: () => setDetails(null),
  };
}
