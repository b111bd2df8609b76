import { useCallback, useEffect, useState } from 'react';
import { invoke } from '../frame/bridge.js';

// A list loaded from one core command at arrival and on demand. A failed load goes to the console
// and keeps the list shown; answers after the screen was left are dropped.
export function useCoreList(command, failureLabel, alive) {
  const [items, setItems] = useState([]);
  const [loading, setLoading] = useState(false);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const list = await invoke(command);
      if (alive.current) setItems(list ?? []);
    } catch (error) {
      if (alive.current) console.error(failureLabel, error);
    } finally {
      if (alive.current) setLoading(false);
    }
  }, [alive, command, failureLabel]);

  useEffect(() => {
    load();
  }, [load]);

  return [items, setItems, loading, load];
}
