import { useCallback } from 'react';
import { invoke } from '../shell/bridge.js';
import { useAlive } from '../shell/useAlive.js';
import { useCoreList } from './useCoreList.js';
import { markDisabled } from './optimizerRules.js';

// The startup-program list and disabling one. A disabled mark is the screen's own: the next
// listing from the core, where every entry is enabled, replaces it.
export function useStartupPrograms() {
  const alive = useAlive();
  const [programs, setPrograms, loading, load] = useCoreList(
    'get_startup_programs_cmd',
    'Error loading programs:',
    alive,
  );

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
