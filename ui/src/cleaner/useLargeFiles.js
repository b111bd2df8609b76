import { useCallback, useRef, useState } from 'react';
import { errorText, invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';
import { SEARCH_LIMIT, deletionFailure, deletionMessage, headerToggled, togglePath } from './largeFiles.js';

// State of the large-file finder tab; it lives in the cleaner screen, like the system tab's.
export function useLargeFiles(handedFiles = null) {
  const alive = useAlive();
  const [files, setFiles] = useState(handedFiles ?? []);
  const [searching, setSearching] = useState(false);
  const [searchedOnce, setSearchedOnce] = useState(false);
  const [selection, setSelection] = useState(() => new Set());
  const [deleting, setDeleting] = useState(false);
  const [message, setMessage] = useState('');
  const latestSearch = useRef(0);

  const search = useCallback(async () => {
    const id = ++latestSearch.current;
    setSearching(true);
    try {
      const answer = await invoke('find_large_files_with_progress_cmd', { limit: SEARCH_LIMIT });
      if (!alive.current) return;
      setFiles(answer);
      setSearchedOnce(true);
    } catch (failure) {
      // A failed search keeps the list; only the console hears of it.
      console.error('Error loading files:', failure);
    } finally {
      if (alive.current && id === latestSearch.current) setSearching(false);
    }
  }, [alive]);

  const stop = useCallback(() => setSearching(false), []);

  const toggle = useCallback((path) => setSelection((current) => togglePath(current, path)), []);

  const toggleAll = useCallback(() => setSelection((current) => headerToggled(files, current)), [files]);

  const remove = useCallback(async () => {
    if (selection.size === 0) return;
    setDeleting(true);
    setMessage('');
    try {
      const outcome = await invoke('delete_files_cmd', { paths: [...selection] });
      if (!alive.current) return;
      setMessage(deletionMessage(outcome));
      setSelection(new Set());
      await search();
    } catch (failure) {
      if (alive.current) setMessage(deletionFailure(errorText(failure)));
    } finally {
      if (alive.current) setDeleting(false);
    }
  }, [alive, search, selection]);

  return {
    files,
    searching,
    searchedOnce,
    selection,
    deleting,
    message,
    search,
    stop,
    toggle,
    toggleAll,
    remove,
  };
}
