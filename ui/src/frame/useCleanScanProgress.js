import { useCallback, useState } from 'react';
import { useEvent } from './useEvent.js';
import { cleanScanPercent, cleanScanStep } from './progress.js';

// The cleaning scan's progress from the core's events; `reset` when a scan starts.
export function useCleanScanProgress() {
  const [progress, setProgress] = useState(null);
  useEvent('clean-scan-progress', (event) => setProgress((current) => cleanScanStep(current, event.payload)));
  const reset = useCallback(() => setProgress(null), []);
  return { percent: cleanScanPercent(progress), current: progress?.current ?? null, reset };
}
