import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS, WINDOW_PROCESSES } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { useCoreList } from './useCoreList.js';
import { killFailure, withoutOwnProcesses } from './optimizerRules.js';

// The memory-hog list, its reload, and ending one process; a failed load keeps the list shown.
export function useMemoryHogs() {
  const alive = useAlive();
  const [hogs, , loading, load] = useCoreList(COMMANDS.memoryHogs, 'Error loading memory hogs:', alive);
  const [killError, setKillError] = useState(null);
  const [own, setOwn] = useState(null);

  // Outside the window nobody answers this call: nothing is hidden then.
  useEffect(() => {
    invoke(WINDOW_PROCESSES).then(
      (pids) => alive.current && Array.isArray(pids) && setOwn(new Set(pids)),
      () => {},
    );
  }, [alive]);

  const kill = useCallback(
    async (hog) => {
      setKillError(null);
      try {
        await invoke(COMMANDS.killProcess, { pid: hog.pid });
      } catch (error) {
        if (!alive.current) return;
        console.error('Error killing process:', error);
        setKillError(killFailure(error));
        return;
      }
      if (alive.current) await load();
    },
    [alive, load],
  );

  const dismissKillError = useCallback(() => setKillError(null), []);

  return { hogs: withoutOwnProcesses(hogs, own), loading, load, kill, killError, dismissKillError };
}
