import { useEffect, useRef, useState } from 'react';
import { t } from '../shell/i18n.js';
import { useEvent } from '../shell/useEvent.js';
import { useTimedProgress } from '../shell/useTimedProgress.js';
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
  const percent = useTimedProgress(system.scanning || large.searching);

  // The ring is driven by time; the core's progress is kept for nothing on screen yet.
  const progress = useRef({ clean: null, search: null });
  useEvent('clean-scan-progress', (event) => (progress.current.clean = event.payload));
  useEvent('scan-progress', (event) => (progress.current.search = event.payload));

  return (
    <div className="space-y-6">
      <div>
        <h2 className="text-2xl font-bold">{t('cleaner.title')}</h2>
        <p className="type-body mt-1 text-slate-500 dark:text-slate-400">{t('cleaner.subtitle')}</p>
      </div>
      <CleanerTabs current={tab} onSelect={setTab} />
      {tab === 'system' ? (
        <SystemTab state={system} percent={percent} />
      ) : (
        <LargeFilesTab state={large} percent={percent} />
      )}
    </div>
  );
}
