import { Broom, ChartColumn } from 'lucide-react';

// Fixed French labels, whatever the language.
const TABS = [
  { id: 'system', label: 'Nettoyage Système', Icon: Broom },
  { id: 'large-files', label: 'Fichiers Volumineux', Icon: ChartColumn },
];

export function CleanerTabs({ current, onSelect }) {
  return (
    <div className="flex gap-2 border-b border-slate-200 dark:border-slate-800" role="tablist">
      {TABS.map(({ id, label, Icon }) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={current === id}
          data-testid={`cleaner-tab-${id}`}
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
