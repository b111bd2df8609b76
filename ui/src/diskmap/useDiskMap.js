import { useCallback, useRef, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { EVENTS } from '../frame/events.js';
import { useEvent } from '../frame/useEvent.js';
import { CANCELLED } from '../frame/outcomes.js';
import { LARGEST_OPENED_FILE, joinPath, toBase64 } from './entries.js';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';

// The levels shown, from the map's root down: each {path, node}. Going into a folder uses the
// levels the answer already holds, and asks the core again only below them. A map opened from a
// file (`source` set) names another machine's paths: it is never walked further or acted on.
export function useDiskMap() {
  const alive = useAlive();
  const [levels, setLevels] = useState([]);
  const [walking, setWalking] = useState(false);
  const [progress, setProgress] = useState(null);
  const [error, setError] = useState(null);
  const [unreadable, setUnreadable] = useState(0);
  const [previous, setPrevious] = useState(null);
  const [source, setSource] = useState(null);
  const latest = useRef(0);

  useEvent(EVENTS.diskMapProgress, (event) => {
    setProgress(event.payload);
  });

  const walk = useCallback(
    async (rootPath, keep) => {
      const id = ++latest.current;
      setWalking(true);
      setProgress(null);
      setError(null);
      try {
        const answer = await invoke(COMMANDS.diskMap, rootPath ? { rootPath } : {});
        if (!alive.current || id !== latest.current || answer.status === CANCELLED) return;
        setUnreadable(answer.unreadable);
        if (keep === 0) setPrevious(answer.previous ?? null);
        setSource(null);
        setLevels((current) => [...current.slice(0, keep), { path: answer.root_path, node: answer.tree }]);
      } catch (failure) {
        const text = errorText(failure);
        if (alive.current && id === latest.current) setError(text);
      } finally {
        if (alive.current && id === latest.current) setWalking(false);
      }
    },
    [alive],
  );

  const scan = useCallback(() => {
    const root = source ? undefined : levels[0]?.path;
    walk(root, 0);
  }, [levels, source, walk]);

  const openScan = useCallback(
    async (file) => {
      const id = ++latest.current;
      setError(null);
      if (file.size > LARGEST_OPENED_FILE) {
        setError(t('diskmap.openScanTooLarge', { size: formatBytes(LARGEST_OPENED_FILE) }));
        return;
      }
      setWalking(true);
      setProgress(null);
      try {
        const content = toBase64(new Uint8Array(await file.arrayBuffer()));
        const answer = await invoke(COMMANDS.importDiskMap, { content });
        if (!alive.current || id !== latest.current) return;
        setUnreadable(answer.unreadable);
        setPrevious(null);
        setSource({ ...answer.source, root: answer.root_path });
        setLevels([{ path: answer.root_path, node: answer.tree }]);
      } catch (failure) {
        if (alive.current && id === latest.current) setError(errorText(failure));
      } finally {
        if (alive.current && id === latest.current) setWalking(false);
      }
    },
    [alive],
  );

  const enter = useCallback(
    (entry) => {
      if (walking || entry.kind !== 'folder' || levels.length === 0) return;
      const here = levels[levels.length - 1];
      const path = joinPath(here.path, entry.name);
      if (entry.children) setLevels([...levels, { path, node: entry }]);
      else if (!source) walk(path, levels.length);
    },
    [levels, source, walk, walking],
  );

  // Acts on one file of the map, then maps again from the top, so that no total shown is stale.
  const remove = useCallback(
    async (path, toTrash) => {
      setError(null);
      try {
        const outcome = await invoke(toTrash ? COMMANDS.moveToTrash : COMMANDS.deleteFiles, { paths: [path] });
        if (!alive.current) return null;
        walk(levels[0]?.path, 0);
        return outcome;
      } catch (failure) {
        if (alive.current) setError(errorText(failure));
        return null;
      }
    },
    [alive, levels, walk],
  );

  const goTo = useCallback((index) => setLevels((current) => current.slice(0, index + 1)), []);
  const up = useCallback(() => setLevels((current) => (current.length > 1 ? current.slice(0, -1) : current)), []);

  const stop = useCallback(() => {
    invoke(COMMANDS.cancelDiskMap).catch(() => {});
    latest.current += 1;
    setWalking(false);
  }, []);

  return {
    levels,
    walking,
    progress,
    error,
    unreadable,
    previous,
    source,
    scan,
    openScan,
    remove,
    enter,
    goTo,
    up,
    stop,
  };
}
