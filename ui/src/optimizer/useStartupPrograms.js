import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';
import { markDisabled } from './optimizerRules.js';

// The startup-program list and disabling one. A disabled mark is the screen's own: the next
// listing from the core, where every entry is enabled, replaces it.
export function useStartupPrograms() {
  const alive = useAlive();
  const [programs, setPrograms] = useState([]);
  const [loading, setLoading] = useState(false);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const list = await invoke('get_startup_programs_cmd');
      if (alive.current) setPrograms(list ?? []);
    } catch (error) {
      if (alive.current) console.error('Error loading programs:', error);
    } finally {
      if (alive.current) setLoading(false);
    }
  }, [alive]);

  useEffect(() => {
    load();
  }, [load]);

  const disable = useCallback(
    async (name) => {
      try {
        await invoke('disable_startup_program_cmd', { name });
        if (alive.current) setPrograms((current) => markDisabled(current, name));
      } catch (error) {
        if (alive.current) console.error('Error disabling program:', error);
      }
    },
    [alive],
  );

  return { programs, loading, load, disable };
}
