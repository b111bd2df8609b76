import { createElement, lazy } from 'react';
import { Broom, ChartPie, CircleHelp, Copy, Gauge, Globe, History, LayoutGrid, Settings, Shield } from 'lucide-react';
import { Dashboard } from './dashboard/Dashboard.jsx';

// The first screen comes with the page's first script; every other one is its own script,
// loaded when first opened together with the animation library it may use, so the window's start
// parses and runs only what the dashboard needs.
const later = (load, name) =>
  lazy(() =>
    Promise.all([load(), import('./frame/MotionScope.jsx')]).then(([module, { MotionScope }]) => {
      const Screen = module[name];
      return { default: (props) => createElement(MotionScope, null, createElement(Screen, props)) };
    }),
  );

// Every section of the window, in sidebar order: its id (also the header's title), where it sits,
// its label, icon and screen.
export const SCREENS = [
  { id: 'dashboard', group: 'main', labelKey: 'sidebar.dashboard', Icon: ChartPie, Screen: Dashboard },
  {
    id: 'malware',
    group: 'main',
    labelKey: 'sidebar.malware',
    Icon: Shield,
    Screen: later(() => import('./malware/Malware.jsx'), 'Malware'),
  },
  {
    id: 'cleaner',
    group: 'main',
    labelKey: 'sidebar.cleaner',
    Icon: Broom,
    Screen: later(() => import('./cleaner/Cleaner.jsx'), 'Cleaner'),
  },
  {
    id: 'browser',
    group: 'main',
    labelKey: 'sidebar.browser',
    Icon: Globe,
    Screen: later(() => import('./browser/Browser.jsx'), 'Browser'),
  },
  {
    id: 'diskmap',
    group: 'main',
    labelKey: 'sidebar.diskmap',
    Icon: LayoutGrid,
    Screen: later(() => import('./diskmap/DiskMap.jsx'), 'DiskMap'),
  },
  {
    id: 'duplicates',
    group: 'main',
    labelKey: 'sidebar.duplicates',
    Icon: Copy,
    Screen: later(() => import('./duplicates/Duplicates.jsx'), 'Duplicates'),
  },
  {
    id: 'optimizer',
    group: 'main',
    labelKey: 'sidebar.optimizer',
    Icon: Gauge,
    Screen: later(() => import('./optimizer/Optimizer.jsx'), 'Optimizer'),
  },
  {
    id: 'history',
    group: 'main',
    labelKey: 'sidebar.history',
    Icon: History,
    Screen: later(() => import('./history/History.jsx'), 'History'),
  },
  {
    id: 'settings',
    group: 'foot',
    labelKey: 'sidebar.settings',
    Icon: Settings,
    Screen: later(() => import('./settings/Settings.jsx'), 'Settings'),
  },
  {
    id: 'help',
    group: 'foot',
    labelKey: 'sidebar.help',
    Icon: CircleHelp,
    Screen: later(() => import('./help/Help.jsx'), 'Help'),
  },
];

export const START_SECTION = 'dashboard';
