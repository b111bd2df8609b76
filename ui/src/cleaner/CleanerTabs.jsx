import { Broom, ChartColumn } from 'lucide-react';
import { TabBar } from '../frame/TabBar.jsx';
import { t } from '../frame/i18n.js';

const TABS = [
  { id: 'system', labelKey: 'cleaner.tabSystem', Icon: Broom },
  { id: 'large-files', labelKey: 'cleaner.tabLargeFiles', Icon: ChartColumn },
];

export function CleanerTabs({ current, onSelect }) {
  const tabs = TABS.map(({ id, labelKey, Icon }) => ({ id, label: t(labelKey), Icon }));
  return <TabBar tabs={tabs} current={current} onSelect={onSelect} testIdPrefix="cleaner-tab" />;
}
