import { useEffect, useRef } from 'react';

// Answers that arrive after their screen was left are dropped: callers check alive.current.
export function useAlive() {
  const alive = useRef(false);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);
  return alive;
}
