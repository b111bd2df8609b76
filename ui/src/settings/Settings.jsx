import { useState } from 'react';
import { Info, SlidersHorizontal } from 'lucide-react';
import { TabBar } from '../frame/TabBar.jsx';
import { t } from '../frame/i18n.js';
import { useSettings } from './useSettings.js';
import { useSchedules } from './useSchedules.js';
import { GeneralTab } from './GeneralTab.jsx';
import { AboutTab } from './AboutTab.jsx';
import { GuardSection } from './GuardSection.jsx';
import { ScheduleSection } from './ScheduleSection.jsx';
import { KeepSection } from './KeepSection.jsx';
import { AllowedSection } from './AllowedSection.jsx';

const TABS = [
  { id: 'general', labelKey: 'settings.tabGeneral', Icon: SlidersHorizontal },
  { id: 'help', labelKey: 'settings.tabHelp', Icon: Info },
];

export function Settings() {
  const { settings, change } = useSettings();
  const schedules = useSchedules();
  const [tab, setTab] = useState('general');
  const tabs = TABS.map(({ id, labelKey, Icon }) => ({ id, label: t(labelKey), Icon }));
  return (
    <div className="max-w-3xl space-y-6">
      <div>
        <h2 className="type-heading">{t('settings.title')}</h2>
        <p className="type-body mt-1 text-slate-600 dark:text-slate-400">{t('settings.subtitle')}</p>
      </div>
      <TabBar tabs={tabs} current={tab} onSelect={setTab} testIdPrefix="settings-tab" look="pill" />
      <div role="tabpanel" aria-labelledby={`settings-tab-${tab}`}>
        {tab === 'general' ? <GeneralTab settings={settings} change={change} schedules={schedules} /> : <AboutTab />}
        {tab === 'general' && <GuardSection />}
        {tab === 'general' && <ScheduleSection schedules={schedules} />}
        {tab === 'general' && <KeepSection />}
        {tab === 'general' && <AllowedSection />}
      </div>
    </div>
  );
}
