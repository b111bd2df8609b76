import { Broom, ChartPie, CircleHelp, Globe, LayoutGrid, Settings, Shield } from 'lucide-react';

export const SECTIONS = [
  { id: 'dashboard', group: 'main', labelKey: 'sidebar.dashboard', Icon: ChartPie },
  { id: 'malware', group: 'main', labelKey: 'sidebar.malware', Icon: Shield },
  { id: 'cleaner', group: 'main', labelKey: 'sidebar.cleaner', Icon: Broom },
  { id: 'browser', group: 'main', labelKey: 'sidebar.browser', Icon: Globe },
  { id: 'diskmap', group: 'main', labelKey: 'sidebar.diskmap', Icon: LayoutGrid },
  { id: 'optimizer', group: 'main', labelKey: 'sidebar.optimizer', Icon: Settings },
  { id: 'settings', group: 'foot', labelKey: 'sidebar.settings', Icon: Settings },
  { id: 'help', group: 'foot', labelKey: 'sidebar.help', Icon: CircleHelp },
];

export const START_SECTION = 'dashboard';

export function isSection(id) {
  return SECTIONS.some((section) => section.id === id);
}

// The header shows the id itself, capitalised and never translated.
export function sectionTitle(id) {
  return id.charAt(0).toUpperCase() + id.slice(1);
}
