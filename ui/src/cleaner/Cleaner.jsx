import { useEffect, useState } from 'react';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { CleanerTabs } from './CleanerTabs.jsx';
import { SystemTab } from './SystemTab.jsx';
import { LargeFilesTab } from './LargeFilesTab.jsx';
import { useSystemClean } from './useSystemClean.js';
import { useLargeFiles } from './useLargeFiles.js';
import { forgetHandedFiles, readHandedFiles } from './largeFiles.js';

// Both tabs' state lives here, so switching tabs loses nothing and a scan or search goes on
// while the other tab is shown.
export function Cleaner() {
  const [handedFiles] = useState(readHandedFiles);
  // Handed over once: a later visit opens on the system tab.
  useEffect(() => {
    forgetHandedFiles();
  }, []);
  const [tab, setTab] = useState(handedFiles ? 'large-files' : 'system');
  const system = useSystemClean();
  const large = useLargeFiles(handedFiles);

  return (
    <div className="space-y-6">
      <ScreenTitle titleKey="cleaner.title" subtitleKey="cleaner.subtitle" />
      <CleanerTabs current={tab} onSelect={setTab} />
      <div role="tabpanel" aria-labelledby={`cleaner-tab-${tab}`}>
        {tab === 'system' ? <SystemTab state={system} /> : <LargeFilesTab state={large} />}
      </div>
    </div>
  );
}
