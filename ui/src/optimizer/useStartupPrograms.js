import { useCallback } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { useCoreList } from './useCoreList.js';
import { markDisabled } from './optimizerRules.js';

// The startup-program list and disabling one. A disabled mark is the screen's own: the next
// listing from the core, where every entry is enabled, replaces it.
export function useStartupPrograms() {
  const alive = useAlive();
  const [programs, setPrograms, loading, load] = useCoreList(
    COMMANDS.startupPrograms,
    'Error loading programs:',
    alive,
  );

  const disable = useCallback(
    async (name) => {
      try {
        await invoke(COMMANDS.disableStartupProgram, { name });
        if (alive.current) setPrograms((current) => markDisabled(current, name));
      } catch (error) {
        if (alive.current) console.error('Error disabling program:', error);
      }
    },
    [alive],
  );

  return { programs, loading, load, disable };
}
