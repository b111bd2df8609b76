import { useLayoutEffect, useRef, useState } from 'react';
import { visibleRange } from './virtualRange.js';

// Before the first measure (and in jsdom, which lays nothing out) the list assumes this height.
const ASSUMED_VIEWPORT = 600;

// A scrolling list of fixed-height rows that only mounts the rows in view.
// It can take the focus, so the keyboard can scroll it.
export function VirtualList({ items, rowHeight, renderRow, overscan = 10, className = '', testId, label }) {
  const viewport = useRef(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [height, setHeight] = useState(ASSUMED_VIEWPORT);

  useLayoutEffect(() => {
    const node = viewport.current;
    const measure = () => setHeight(node.clientHeight || ASSUMED_VIEWPORT);
    measure();
    if (typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver(measure);
    observer.observe(node);
    return () => observer.disconnect();
  }, []);

  const { start, end } = visibleRange({
    scrollTop,
    viewportHeight: height,
    rowHeight,
    count: items.length,
    overscan,
  });
  return (
    <div
      ref={viewport}
      data-testid={testId}
      tabIndex={0}
      role="region"
      aria-label={label}
      className={'min-h-0 overflow-y-auto ' + className}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div style={{ height: items.length * rowHeight, position: 'relative' }}>
        <div style={{ position: 'absolute', top: start * rowHeight, left: 0, right: 0 }}>
          {items.slice(start, end).map((item, offset) => renderRow(item, start + offset))}
        </div>
      </div>
    </div>
  );
}
