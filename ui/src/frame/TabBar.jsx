import { useRef } from 'react';

const NEXT = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 };

// The row of tabs at the top of a screen; `tabs` holds { id, label, Icon }. Only the current tab
// is in the Tab order; arrow keys, Home and End move between tabs and choose at once. Each tab's
// element id is its test id, for the panel's aria-labelledby.
export function TabBar({ tabs, current, onSelect, testIdPrefix, look = 'underline' }) {
  const list = useRef(null);
  const choose = (index) => {
    const tab = tabs[(index + tabs.length) % tabs.length];
    onSelect(tab.id);
    list.current?.querySelector(`[data-tab="${tab.id}"]`)?.focus();
  };
  const onKeyDown = (event) => {
    const at = tabs.findIndex((tab) => tab.id === current);
    if (event.key in NEXT) choose(at + NEXT[event.key]);
    else if (event.key === 'Home') choose(0);
    else if (event.key === 'End') choose(tabs.length - 1);
    else return;
    event.preventDefault();
  };
  const base =
    look === 'pill'
      ? 'type-body flex items-center gap-2 rounded-lg px-4 py-2 font-medium '
      : '-mb-px flex items-center gap-2 border-b-2 px-4 py-2 type-body font-medium ';
  const chosen =
    look === 'pill'
      ? 'bg-linear-to-r from-blue-700 to-purple-700 text-white'
      : 'border-blue-700 text-blue-700 dark:border-blue-400 dark:text-blue-300';
  const other =
    look === 'pill'
      ? 'text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800'
      : 'border-transparent text-slate-700 hover:text-slate-900 dark:text-slate-300 dark:hover:text-slate-100';
  return (
    <div
      ref={list}
      className={look === 'pill' ? 'flex gap-2' : 'flex gap-2 border-b border-slate-200 dark:border-slate-800'}
      role="tablist"
      onKeyDown={onKeyDown}
    >
      {tabs.map(({ id, label, Icon }) => (
        <button
          key={id}
          id={`${testIdPrefix}-${id}`}
          type="button"
          role="tab"
          data-tab={id}
          aria-selected={current === id}
          tabIndex={current === id ? 0 : -1}
          data-testid={`${testIdPrefix}-${id}`}
          onClick={() => onSelect(id)}
          className={base + (current === id ? chosen : other)}
        >
          <Icon className="h-4 w-4" />
          {label}
        </button>
      ))}
    </div>
  );
}
