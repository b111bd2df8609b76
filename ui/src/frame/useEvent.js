import { useEffect, useLayoutEffect, useRef } from 'react';
import { listen } from './bridge.js';

// Subscribes to a core event for as long as the calling screen exists.
export function useEvent(name, handler) {
  const latest = useRef(handler);
  useLayoutEffect(() => {
    latest.current = handler;
  });
  useEffect(() => listen(name, (event) => latest.current(event)), [name]);
}
