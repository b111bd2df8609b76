import { Broom, ChartColumn } from 'lucide-react';
import { TabBar } from '../shell/TabBar.jsx';

// Fixed French labels, whatever the language.
const TABS = [
  { id: 'system', label: 'Nettoyage Système', Icon: Broom },
  { id: 'large-files', label: 'Fichiers Volumineux', Icon: ChartColumn },
];

export function CleanerTabs({ current, onSelect }) {
  return <TabBar tabs={TABS} current={current} onSelect={onSelect} testIdPrefix="cleaner-tab" />;
}
