// The row of tabs at the top of a screen; `tabs` holds { id, label, Icon }.
export function TabBar({ tabs, current, onSelect, testIdPrefix }) {
  return (
    <div className="flex gap-2 border-b border-slate-200 dark:border-slate-800" role="tablist">
      {tabs.map(({ id, label, Icon }) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={current === id}
          data-testid={`${testIdPrefix}-${id}`}
          onClick={() => onSelect(id)}
          className={
            '-mb-px flex items-center gap-2 border-b-2 px-4 py-2 type-body font-medium ' +
            (current === id
              ? 'border-blue-500 text-blue-500'
              : 'border-transparent text-slate-600 hover:text-slate-900 dark:text-slate-400 dark:hover:text-slate-100')
          }
        >
          <Icon className="h-4 w-4" />
          {label}
        </button>
      ))}
    </div>
  );
}
