import { useCallback, useState } from 'react';
import { EVENTS } from './events.js';
import { useEvent } from './useEvent.js';
import { cleanScanPercent, cleanScanStep } from './progress.js';

// The cleaning scan's progress from the core's events; `reset` when a scan starts.
export function useCleanScanProgress() {
  const [progress, setProgress] = useState(null);
  useEvent(EVENTS.cleanScanProgress, (event) => setProgress((current) => cleanScanStep(current, event.payload)));
  const reset = useCallback(() => setProgress(null), []);
  return { percent: cleanScanPercent(progress), current: progress?.current ?? null, reset };
}
