import { useEffect, useRef, useState } from 'react';
import { TICK_MS, nextPercent } from './progress.js';

export function useTimedProgress(running) {
  const [percent, setPercent] = useState(0);
  const hasRun = useRef(false);

  useEffect(() => {
    if (!running) {
      if (hasRun.current) setPercent(100);
      return undefined;
    }
    hasRun.current = true;
    setPercent(0);
    const timer = setInterval(() => setPercent(nextPercent), TICK_MS);
    return () => clearInterval(timer);
  }, [running]);

  return percent;
}
