import { useCallback, useState } from 'react';
import { EVENTS } from './events.js';
import { useEvent } from './useEvent.js';
import { cleanScanPercent, cleanScanStep } from './progress.js';

// The cleaning scan's progress from the core's events; `reset` when a scan starts. `categories`:
// how many categories the scan walks, as the core's category rows say.
export function useCleanScanProgress(categories) {
  const [progress, setProgress] = useState(null);
  useEvent(EVENTS.cleanScanProgress, (event) => setProgress((current) => cleanScanStep(current, event.payload)));
  const reset = useCallback(() => setProgress(null), []);
  return { percent: cleanScanPercent(progress, categories), current: progress?.current ?? null, reset };
}
