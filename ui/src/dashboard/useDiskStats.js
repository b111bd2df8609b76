import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { takeFirstFigures } from './firstFigures.js';

export const LOAD_FAILED = 'Failed to load stats';

// Figures of an earlier load stay when a later one fails; each answer is applied as it comes,
// so of two overlapping loads the one that answers last decides what is shown.
export function useDiskStats() {
  const alive = useAlive();
  // Taken once per mounted dashboard: the early answer serves the first load only.
  const [first] = useState(takeFirstFigures);
  const [stats, setStats] = useState(first?.settled?.stats ?? null);
  const [loading, setLoading] = useState(!first?.settled);
  const [error, setError] = useState(null);
  const pendingFirst = useRef(first?.settled ? null : first?.answer);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const early = pendingFirst.current;
      pendingFirst.current = null;
      const result = await (early ?? invoke(COMMANDS.analyzeDisk));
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
    // Figures already in from the early answer need no load of their own.
    if (first?.settled) return;
    load();
  }, [first, load]);

  return { stats, loading, error, load };
}
