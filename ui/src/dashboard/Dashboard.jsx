import { RefreshCw } from 'lucide-react';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { Spinner } from '../frame/Spinner.jsx';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { t } from '../frame/i18n.js';
import { useDiskStats } from './useDiskStats.js';
import { StatCards } from './StatCards.jsx';
import { ScanBanner } from './ScanBanner.jsx';
import { QuickActions } from './QuickActions.jsx';

export function Dashboard({ onNavigate }) {
  const { stats, loading, error, load } = useDiskStats();
  return (
    <div className="space-y-6">
      <div className="flex items-start justify-between gap-4">
        <ScreenTitle titleKey="dashboard.title" subtitleKey="dashboard.subtitle" />
        <button type="button" className="btn-primary" data-testid="dashboard-refresh" onClick={load}>
          <RefreshCw className="h-4 w-4" />
          {t('dashboard.refresh')}
        </button>
      </div>
      <ScanBanner onNavigate={onNavigate} />
      <ErrorBanner text={error} testId="dashboard-error" />
      {loading ? (
        <Spinner testId="dashboard-spinner" className="h-64 items-center" />
      ) : (
        stats && <StatCards stats={stats} />
      )}
      <QuickActions onNavigate={onNavigate} />
    </div>
  );
}
