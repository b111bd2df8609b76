import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { NO_PERFORMANCE, PERFORMANCE_PERIOD_MS } from './optimizerRules.js';

// Loads the three figures now and then on a timer that lives exactly as long as the screen.
// A failed load keeps the figures already shown.
export function usePerformance() {
  const alive = useAlive();
  const [performance, setPerformance] = useState(NO_PERFORMANCE);

  const load = useCallback(async () => {
    try {
      const figures = await invoke(COMMANDS.systemPerformance);
      if (!alive.current) return;
      console.log('Performance data received:', figures);
      setPerformance({ ...NO_PERFORMANCE, ...figures });
    } catch (error) {
      if (alive.current) console.error('Error loading performance:', error);
    }
  }, [alive]);

  useEffect(() => {
    load();
    const timer = setInterval(load, PERFORMANCE_PERIOD_MS);
    return () => clearInterval(timer);
  }, [load]);

  return performance;
}
