import { useEffect, useId, useRef } from 'react';
import { motion } from './motion.js';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function focusablesIn(panel) {
  return [...panel.querySelectorAll(FOCUSABLE)];
}

// A modal panel over a dimmed layer. Focus moves in (to the element marked data-autofocus, else
// the first control), Tab and Shift+Tab stay inside, Escape or a press outside closes, and focus
// goes back where it was. The title names the dialog.
export function Dialog({
  title,
  onClose,
  className = '',
  testId,
  children,
  panelMotion,
  titleClassName,
  icon,
  action,
}) {
  const titleId = useId();
  const panel = useRef(null);
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });

  useEffect(() => {
    const before = document.activeElement;
    const node = panel.current;
    const first = node.querySelector('[data-autofocus]') ?? focusablesIn(node)[0] ?? node;
    first.focus();

    const onKey = (event) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        close.current();
        return;
      }
      if (event.key !== 'Tab') return;
      const items = focusablesIn(node);
      if (items.length === 0) {
        event.preventDefault();
        node.focus();
        return;
      }
      const at = items.indexOf(document.activeElement);
      let next = null;
      if (at === -1) next = event.shiftKey ? items[items.length - 1] : items[0];
      else if (event.shiftKey && at === 0) next = items[items.length - 1];
      else if (!event.shiftKey && at === items.length - 1) next = items[0];
      if (next) {
        event.preventDefault();
        next.focus();
      }
    };
    document.addEventListener('keydown', onKey, true);
    return () => {
      document.removeEventListener('keydown', onKey, true);
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, []);

  return (
    <div
      className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4"
      data-testid={testId ? `${testId}-overlay` : undefined}
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <motion.div
        {...panelMotion}
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        data-testid={testId}
        className={'card flex max-h-[80vh] w-full flex-col p-6 outline-none ' + className}
      >
        <div className="mb-4 flex items-center gap-3">
          {icon}
          <h3 id={titleId} className={'min-w-0 flex-1 ' + (titleClassName ?? 'type-heading')}>
            {title}
          </h3>
          {action}
        </div>
        {children}
      </motion.div>
    </div>
  );
}
