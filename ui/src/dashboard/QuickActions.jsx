import { Broom, Gauge, Globe, Search } from 'lucide-react';
import { t } from '../frame/i18n.js';

// The quick actions only switch sections; they start nothing.
const ACTIONS = [
  { id: 'cleanTemp', labelKey: 'dashboard.cleanTemp', Icon: Broom, target: 'cleaner' },
  { id: 'browserCache', labelKey: 'dashboard.browserCache', Icon: Globe, target: 'cleaner' },
  { id: 'analyze', labelKey: 'dashboard.analyze', Icon: Search, target: 'cleaner' },
  { id: 'optimize', labelKey: 'dashboard.optimize', Icon: Gauge, target: 'optimizer' },
];

export function QuickActions({ onNavigate }) {
  return (
    <div className="card p-5">
      <h3 className="type-subheading mb-4">{t('dashboard.quickActions')}</h3>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        {ACTIONS.map(({ id, labelKey, Icon, target }) => (
          <button
            key={id}
            type="button"
            data-testid={`quick-${id}`}
            onClick={() => onNavigate(target)}
            className="flex flex-col items-center gap-2 rounded-lg border border-slate-200 p-4 transition-colors hover:border-blue-400 hover:bg-blue-50 dark:border-slate-800 dark:hover:border-blue-500 dark:hover:bg-slate-800"
          >
            <Icon className="h-6 w-6 text-blue-600 dark:text-blue-400" />
            <span className="type-body font-medium">{t(labelKey)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}
