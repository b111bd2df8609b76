import { useCallback, useRef, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { EVENTS } from '../frame/events.js';
import { useEvent } from '../frame/useEvent.js';
import { CANCELLED } from '../frame/outcomes.js';
import { joinPath } from './entries.js';

// The levels shown, from the map's root down: each {path, node}. Going into a folder uses the
// levels the answer already holds, and asks the core again only below them.
export function useDiskMap() {
  const alive = useAlive();
  const [levels, setLevels] = useState([]);
  const [walking, setWalking] = useState(false);
  const [progress, setProgress] = useState(null);
  const [error, setError] = useState(null);
  const [unreadable, setUnreadable] = useState(0);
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
    const root = levels[0]?.path;
    walk(root, 0);
  }, [levels, walk]);

  const enter = useCallback(
    (entry) => {
      if (walking || entry.kind !== 'folder' || levels.length === 0) return;
      const here = levels[levels.length - 1];
      const path = joinPath(here.path, entry.name);
      if (entry.children) setLevels([...levels, { path, node: entry }]);
      else walk(path, levels.length);
    },
    [levels, walk, walking],
  );

  const goTo = useCallback((index) => setLevels((current) => current.slice(0, index + 1)), []);
  const up = useCallback(() => setLevels((current) => (current.length > 1 ? current.slice(0, -1) : current)), []);

  const stop = useCallback(() => {
    invoke(COMMANDS.cancelDiskMap).catch(() => {});
    latest.current += 1;
    setWalking(false);
  }, []);

  return { levels, walking, progress, error, unreadable, scan, enter, goTo, up, stop };
}
