import { RefreshCw, TriangleAlert, Zap } from 'lucide-react';
import { ScreenTitle } from '../shell/ScreenTitle.jsx';
import { t } from '../shell/i18n.js';
import { useDiskStats } from './useDiskStats.js';
import { StatCards } from './StatCards.jsx';
import { ScanBanner } from './ScanBanner.jsx';
import { QuickActions } from './QuickActions.jsx';

function ErrorBanner({ text }) {
  return (
    <div
      role="alert"
      data-testid="dashboard-error"
      className="flex items-center gap-3 rounded-lg border border-red-200 bg-red-50 px-4 py-3 text-red-700 dark:border-red-900 dark:bg-red-950/50 dark:text-red-300"
    >
      <TriangleAlert className="h-5 w-5 shrink-0" />
      <span className="type-body">{text}</span>
    </div>
  );
}

function Spinner() {
  return (
    <div className="flex h-64 items-center justify-center" data-testid="dashboard-spinner">
      <Zap className="h-12 w-12 animate-[spin_3s_linear_infinite] text-blue-500" />
    </div>
  );
}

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
      {error && <ErrorBanner text={error} />}
      {loading ? <Spinner /> : stats && <StatCards stats={stats} />}
      <QuickActions onNavigate={onNavigate} />
    </div>
  );
}
