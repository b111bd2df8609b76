import { Dashboard } from './dashboard/Dashboard.jsx';
import { Malware } from './malware/Malware.jsx';
import { Cleaner } from './cleaner/Cleaner.jsx';
import { Browser } from './browser/Browser.jsx';
import { Optimizer } from './optimizer/Optimizer.jsx';
import { DiskMap } from './diskmap/DiskMap.jsx';
import { Settings } from './settings/Settings.jsx';
import { Help } from './help/Help.jsx';

export const SCREENS = {
  dashboard: Dashboard,
  malware: Malware,
  cleaner: Cleaner,
  browser: Browser,
  diskmap: DiskMap,
  optimizer: Optimizer,
  settings: Settings,
  help: Help,
};
