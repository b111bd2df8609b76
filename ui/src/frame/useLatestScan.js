import { useCallback, useRef, useState } from 'react';

// The waiting view of a scan that can be stopped and started again. Only the scan started last
// ends the waiting view; an earlier, stopped one still delivers its answer.
export function useLatestScan(alive) {
  const [scanning, setScanning] = useState(false);
  const latest = useRef(0);

  // Returns the scan's number, to hand to `end` once its answer is in.
  const begin = useCallback(() => {
    setScanning(true);
    return ++latest.current;
  }, []);

  const end = useCallback(
    (id) => {
      if (alive.current && id === latest.current) setScanning(false);
    },
    [alive],
  );

  // Ends the waiting view only: the core's scan goes on and its answer is still shown.
  const stop = useCallback(() => setScanning(false), []);

  return { scanning, begin, end, stop };
}
