import { useCallback, useState } from 'react';
import { invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';
import { useCoreList } from './useCoreList.js';
import { killFailure } from './optimizerRules.js';

// The memory-hog list, its reload, and ending one process; a failed load keeps the list shown.
export function useMemoryHogs() {
  const alive = useAlive();
  const [hogs, , loading, load] = useCoreList('get_memory_hogs_cmd', 'Error loading memory hogs:', alive);
  const [killError, setKillError] = useState(null);

  const kill = useCallback(
    async (hog) => {
      setKillError(null);
      try {
        await invoke('kill_process_cmd', { pid: hog.pid });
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

  return { hogs, loading, load, kill, killError, dismissKillError };
}
