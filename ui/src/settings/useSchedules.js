import { useCallback, useEffect, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';

// The scheduled runs as the core lists them, shared by the automatic-scanning switch and the
// Schedule section, so a change made in one shows in the other. `rows` is null until listed.
export function useSchedules() {
  const [rows, setRows] = useState(null);
  const [error, setError] = useState('');
  const refresh = useCallback(
    () =>
      invoke(COMMANDS.listSchedules).then(
        (list) => {
          setRows(Array.isArray(list) ? list : []);
          setError('');
        },
        (failure) => setError(errorText(failure)),
      ),
    [],
  );
  useEffect(() => {
    refresh();
  }, [refresh]);
  return { rows, error, refresh };
}
