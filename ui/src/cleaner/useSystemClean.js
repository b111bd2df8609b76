import { useCallback, useEffect, useMemo, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { t } from '../frame/i18n.js';
import { useAlive } from '../frame/useAlive.js';
import { useLatestScan } from '../frame/useLatestScan.js';
import { useCleanScanProgress } from '../frame/useCleanScanProgress.js';
import { useCategoryRows } from './useCategoryRows.js';
import { useCleanerList } from './useCleanerList.js';
import {
  cleanReport,
  figures,
  foundApplications,
  mergeSelection,
  startSelection,
  tickedApplications,
  toggled,
} from './cleaners.js';

// State of the system-cleaning tab. It lives in the cleaner screen, so it survives tab switches.
export function useSystemClean() {
  const alive = useAlive();
  const [result, setResult] = useState(null);
  const { scanning, begin, end, stop } = useLatestScan(alive);
  const rows = useCategoryRows();
  const progress = useCleanScanProgress(rows.length);
  const { listing, error: listingError } = useCleanerList();
  const [cleaning, setCleaning] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState('');
  const [stored, setSelection] = useState(startSelection);
  const [kept, setKept] = useState(() => new Set());
  const [details, setDetails] = useState(null);
  const [report, setReport] = useState(null);

  const apps = useMemo(() => foundApplications(result, listing), [result, listing]);
  // Merged on every answer, and once more when the definitions arrive after one; the merge is
  // read at once, so no frame shows an answer without its ticks, and kept for the next answer.
  const selection = useMemo(() => mergeSelection(stored, apps), [stored, apps]);
  useEffect(() => setSelection(selection), [selection]);
  const shown = useMemo(() => figures(result, apps, selection, kept), [result, apps, selection, kept]);
  const ticked = useMemo(() => tickedApplications(apps, selection), [apps, selection]);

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

  const toggle = useCallback((id) => setSelection((current) => toggled(current, id)), []);
  const keep = useCallback((path) => setKept((current) => new Set(current).add(path)), []);

  // Nothing is deleted before the question is answered.
  const askClean = useCallback(() => {
    setReport(null);
    if (ticked.length === 0) {
      setError(t('cleaner.nothingTicked'));
      return;
    }
    // A question about deleting nothing would be a false alarm.
    if (shown.total.files === 0 && shown.total.bytes === 0) {
      setError(t('cleaner.nothingToClean'));
      return;
    }
    setError('');
    setConfirming(true);
  }, [ticked, shown]);

  // Once started, a run goes to its end even if the screen is left; only its display is dropped.
  // The figures are measured again afterwards, so the rows show what is left.
  const cleanAll = useCallback(async () => {
    setConfirming(false);
    setCleaning(true);
    setError('');
    setReport(null);
    let failure = '';
    try {
      const answer = await invoke(COMMANDS.cleanCleaners, { ids: ticked.map((app) => app.id) });
      if (alive.current) setReport(cleanReport(answer, apps));
    } catch (reason) {
      failure = t('cleaner.failed', { text: errorText(reason) });
    }
    if (!alive.current) return;
    setCleaning(false);
    await scan();
    if (alive.current && failure) setError(failure);
  }, [alive, apps, ticked, scan]);

  return {
    result,
    rows,
    listing,
    apps,
    shown,
    ticked,
    scanning,
    progress,
    cleaning,
    confirming,
    error: error || listingError,
    listingFailed: listingError !== '',
    selection,
    kept,
    details,
    report,
    scan,
    stop,
    toggle,
    keep,
    askClean,
    cleanAll,
    closeConfirmation: () => setConfirming(false),
    openDetails: setDetails,
    closeDetails: () => setDetails(null),
  };
}
