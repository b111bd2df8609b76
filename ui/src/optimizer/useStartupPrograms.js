import { useCallback } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { useCoreList } from './useCoreList.js';
import { markEnabled } from './optimizerRules.js';

// The startup-program list, switching one off and back on. The core lists switched-off entries
// too, so a reload shows the same marks.
export function useStartupPrograms() {
  const alive = useAlive();
  const [programs, setPrograms, loading, load] = useCoreList(
    COMMANDS.startupPrograms,
    'Error loading programs:',
    alive,
  );

  const change = useCallback(
    async (name, enabled) => {
      const command = enabled ? COMMANDS.enableStartupProgram : COMMANDS.disableStartupProgram;
      try {
        await invoke(command, { name });
        if (alive.current) setPrograms((current) => markEnabled(current, name, enabled));
      } catch (error) {
        if (alive.current) console.error(enabled ? 'Error enabling program:' : 'Error disabling program:', error);
      }
    },
    [alive, setPrograms],
  );

  const disable = useCallback((name) => change(name, false), [change]);
  const enable = useCallback((name) => change(name, true), [change]);

  return { programs, loading, load, disable, enable };
}
