import { lazy } from 'react';
import { Dashboard } from './dashboard/Dashboard.jsx';

// The first screen comes with the page's first script; every other one is its own script,
// loaded when first opened, so the window's start parses and runs only what the dashboard needs.
const later = (load, name) => lazy(() => load().then((module) => ({ default: module[name] })));

export const SCREENS = {
  dashboard: Dashboard,
  malware: later(() => import('./malware/Malware.jsx'), 'Malware'),
  cleaner: later(() => import('./cleaner/Cleaner.jsx'), 'Cleaner'),
  browser: later(() => import('./browser/Browser.jsx'), 'Browser'),
  diskmap: later(() => import('./diskmap/DiskMap.jsx'), 'DiskMap'),
  optimizer: later(() => import('./optimizer/Optimizer.jsx'), 'Optimizer'),
  settings: later(() => import('./settings/Settings.jsx'), 'Settings'),
  help: later(() => import('./help/Help.jsx'), 'Help'),
};
