import { useState } from 'react';
import { Info, Settings as Gear } from 'lucide-react';
import { useSettings } from './useSettings.js';
import { GeneralTab } from './GeneralTab.jsx';
import { AboutTab } from './AboutTab.jsx';

// This screen's own texts are French whatever the chosen language.
const TABS = [
  { id: 'general', label: 'Général', Icon: Gear },
  { id: 'help', label: 'Aide', Icon: Info },
];

export function Settings() {
  const { settings, change } = useSettings();
  const [tab, setTab] = useState('general');
  return (
    <div className="max-w-3xl space-y-6">
      <div>
        <h2 className="type-heading">Paramètres</h2>
        <p className="type-body mt-1 text-slate-500 dark:text-slate-400">Configurez les préférences de Brivantor</p>
      </div>
      <div className="flex gap-2" role="tablist">
        {TABS.map(({ id, label, Icon }) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            data-testid={`settings-tab-${id}`}
            onClick={() => setTab(id)}
            className={
              'type-body flex items-center gap-2 rounded-lg px-4 py-2 font-medium ' +
              (tab === id
                ? 'bg-linear-to-r from-blue-500 to-purple-500 text-white'
                : 'text-slate-600 hover:bg-slate-100 dark:text-slate-400 dark:hover:bg-slate-800')
            }
          >
            <Icon className="h-4 w-4" />
            {label}
          </button>
        ))}
      </div>
      {tab === 'general' ? <GeneralTab settings={settings} change={change} /> : <AboutTab />}
    </div>
  );
}
