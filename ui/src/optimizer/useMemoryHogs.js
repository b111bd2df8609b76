import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';
import { killFailure } from './optimizerRules.js';

// The memory-hog list, its reload, and ending one process; a failed load keeps the list shown.
export function useMemoryHogs() {
  const alive = useAlive();
  const [hogs, setHogs] = useState([]);
  const [loading, setLoading] = useState(false);
  const [killError, setKillError] = useState(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const list = await invoke('get_memory_hogs_cmd');
      if (alive.current) setHogs(list ?? []);
    } catch (error) {
      if (alive.current) console.error('Error loading memory hogs:', error);
    } finally {
      if (alive.current) setLoading(false);
    }
  }, [alive]);

  useEffect(() => {
    load();
  }, [load]);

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
