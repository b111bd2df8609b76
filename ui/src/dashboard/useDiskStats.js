import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';

export const LOAD_FAILED = 'Failed to load stats';

// Figures of an earlier load stay when a later one fails; each answer is applied as it comes,
// so of two overlapping loads the one that answers last decides what is shown.
export function useDiskStats() {
  const alive = useAlive();
  const [stats, setStats] = useState(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const result = await invoke('analyze_disk_cmd');
      if (!alive.current) return;
      setStats(result);
      setError(null);
    } catch (failure) {
      if (!alive.current) return;
      // The core's failures are plain texts and are not shown; a script error shows its message.
      setError(failure instanceof Error ? failure.message : LOAD_FAILED);
    } finally {
      if (alive.current) setLoading(false);
    }
  }, [alive]);

  useEffect(() => {
    load();
  }, [load]);

  return { stats, loading, error, load };
}
