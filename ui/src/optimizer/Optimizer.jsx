import { useState } from 'react';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { t } from '../frame/i18n.js';
import { usePerformance } from './usePerformance.js';
import { useMemoryHogs } from './useMemoryHogs.js';
import { useStartupPrograms } from './useStartupPrograms.js';
import { Gauges } from './Gauges.jsx';
import { MemoryHogs } from './MemoryHogs.jsx';
import { StartupPrograms } from './StartupPrograms.jsx';
import { Tips } from './Tips.jsx';
import { KillConfirmation } from './KillConfirmation.jsx';
import { KillFailure } from './KillFailure.jsx';
import { DisableConfirmation } from './DisableConfirmation.jsx';

export function Optimizer() {
  const performance = usePerformance();
  const hogs = useMemoryHogs();
  const startup = useStartupPrograms();
  const [asking, setAsking] = useState(null);
  const [disabling, setDisabling] = useState(null);

  const confirmKill = () => {
    const hog = asking;
    setAsking(null);
    hogs.kill(hog);
  };

  const confirmDisable = () => {
    const program = disabling;
    setDisabling(null);
    startup.disable(program.name);
  };

  return (
    <div className="space-y-6">
      <div className="flex items-start justify-between gap-4">
        <ScreenTitle titleKey="optimizer.title" subtitleKey="optimizer.subtitle" />
        <button
          type="button"
          className="btn-primary shrink-0"
          data-testid="optimizer-refresh"
          onClick={startup.load}
          disabled={startup.loading}
        >
          {startup.loading ? t('optimizer.loading') : t('optimizer.refresh')}
        </button>
      </div>
      <Gauges performance={performance} />
      <MemoryHogs hogs={hogs.hogs} loading={hogs.loading} onRefresh={hogs.load} onKill={setAsking} />
      <StartupPrograms
        programs={startup.programs}
        loading={startup.loading}
        onDisable={setDisabling}
        onEnable={startup.enable}
      />
      <Tips />
      {asking && <KillConfirmation hog={asking} onCancel={() => setAsking(null)} onConfirm={confirmKill} />}
      {disabling && (
        <DisableConfirmation program={disabling} onCancel={() => setDisabling(null)} onConfirm={confirmDisable} />
      )}
      {hogs.killError && <KillFailure text={hogs.killError} onClose={hogs.dismissKillError} />}
    </div>
  );
}
