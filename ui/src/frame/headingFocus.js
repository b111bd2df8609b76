import { useEffect, useRef } from 'react';

// Moves the focus to the first heading of `root` (made focusable by script only), so that after a
// change of view the keyboard and the screen reader go on from its top instead of from nowhere.
export function focusHeading(root, selector = 'h2') {
  const heading = root?.querySelector(selector);
  if (!heading) return false;
  if (!heading.hasAttribute('tabindex')) heading.setAttribute('tabindex', '-1');
  heading.focus({ preventScroll: true });
  return true;
}

// Focuses the heading inside `rootRef` each time `key` changes (never for the first view, which
// the window opens on). A screen loaded on demand draws its heading a moment later: the hook
// waits for it.
export function useHeadingFocus(rootRef, key, selector = 'h2') {
  const shown = useRef(key);
  useEffect(() => {
    if (shown.current === key) return undefined;
    shown.current = key;
    const root = rootRef.current;
    if (!root || focusHeading(root, selector)) return undefined;
    const watcher = new MutationObserver(() => {
      if (focusHeading(root, selector)) watcher.disconnect();
    });
    watcher.observe(root, { childList: true, subtree: true });
    return () => watcher.disconnect();
  }, [rootRef, key, selector]);
}
