import { useCallback, useRef, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { EVENTS } from '../frame/events.js';
import { useEvent } from '../frame/useEvent.js';
import { t } from '../frame/i18n.js';
import { SEARCH_LIMIT, actionNotice, deletionFailure, headerToggled, rememberSizes, togglePath } from './largeFiles.js';

// State of the large-file finder tab; it lives in the cleaner screen, like the system tab's.
export function useLargeFiles(handedFiles = null) {
  const alive = useAlive();
  const [files, setFiles] = useState(handedFiles ?? []);
  const [sizes, setSizes] = useState(() => rememberSizes(new Map(), handedFiles));
  const [searching, setSearching] = useState(false);
  const [searchedOnce, setSearchedOnce] = useState(false);
  const [selection, setSelection] = useState(() => new Set());
  const [deleting, setDeleting] = useState(false);
  // Which question is open: 'trash', 'delete' or none.
  const [confirming, setConfirming] = useState(null);
  // The last action's notice, { text, ok }, or null.
  const [message, setMessage] = useState(null);
  // Whether the person stopped waiting for the search now under way: a state of its own, so that
  // no shown text is read back to decide anything.
  const [stopped, setStopped] = useState(false);
  const [progress, setProgress] = useState(null);
  const latestSearch = useRef(0);

  useEvent(EVENTS.scanProgress, (event) => setProgress(event.payload));

  const search = useCallback(async () => {
    const id = ++latestSearch.current;
    setSearching(true);
    setProgress(null);
    try {
      const answer = await invoke(COMMANDS.findLargeFiles, { limit: SEARCH_LIMIT });
      if (!alive.current) return;
      setFiles(answer);
      setSizes((known) => rememberSizes(known, answer));
      setSearchedOnce(true);
      setStopped(false);
    } catch (failure) {
      // A failed search keeps the list; only the console hears of it.
      console.error('Error loading files:', failure);
    } finally {
      if (alive.current && id === latestSearch.current) setSearching(false);
    }
  }, [alive]);

  // Ends the waiting view only, and says so; the search's answer still replaces the list.
  const stop = useCallback(() => {
    setSearching(false);
    setMessage(null);
    setStopped(true);
  }, []);

  const toggle = useCallback((path) => setSelection((current) => togglePath(current, path)), []);

  const toggleAll = useCallback(() => setSelection((current) => headerToggled(files, current)), [files]);

  const askRemove = useCallback(() => {
    if (selection.size > 0) setConfirming('delete');
  }, [selection]);

  const askTrash = useCallback(() => {
    if (selection.size > 0) setConfirming('trash');
  }, [selection]);

  // Moving to the Trash and deleting for good differ only in the command and the message.
  const act = useCallback(async () => {
    const toTrash = confirming === 'trash';
    setConfirming(null);
    if (selection.size === 0) return;
    setDeleting(true);
    setMessage(null);
    setStopped(false);
    try {
      const command = toTrash ? COMMANDS.moveToTrash : COMMANDS.deleteFiles;
      const outcome = await invoke(command, { paths: [...selection] });
      if (!alive.current) return;
      setMessage(actionNotice(toTrash, outcome));
      setSelection(new Set());
      await search();
    } catch (failure) {
      if (alive.current) setMessage({ text: deletionFailure(errorText(failure)), ok: false });
    } finally {
      if (alive.current) setDeleting(false);
    }
  }, [alive, confirming, search, selection]);

  return {
    files,
    sizes,
    searching,
    searchedOnce,
    progress,
    selection,
    deleting,
    confirming,
    message: stopped ? { text: t('largeFiles.stopped'), ok: false } : message,
    search,
    stop,
    toggle,
    toggleAll,
    askRemove,
    askTrash,
    remove: act,
    closeConfirmation: () => setConfirming(null),
  };
}
