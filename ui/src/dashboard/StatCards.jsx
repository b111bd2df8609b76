import { useLayoutEffect } from 'react';
import { HardDrive, TriangleAlert, Zap } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { StatCard as SharedStatCard } from '../frame/StatCard.jsx';
import { t } from '../frame/i18n.js';
import { reportFirstFrame } from './firstFrame.js';

// The dashboard's cards name their value and caption after the card, and show their figures at
// once: no entrance animation keeps them hidden after they are drawn.
function StatCard({ testId, ...card }) {
  return (
    <SharedStatCard
      testId={testId}
      valueTestId={`${testId}-value`}
      captionTestId={`${testId}-caption`}
      entrance={false}
      {...card}
    />
  );
}

export function StatCards({ stats }) {
  const percent = Number(stats.percentage_used) || 0;
  const barWidth = Math.min(100, Math.max(0, percent));
  // Before the browser draws: the next frame is the one that shows the figures.
  useLayoutEffect(reportFirstFrame, []);
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-2 lg:grid-cols-4">
      <StatCard
        index={0}
        testId="disk-usage"
        title={t('dashboard.diskUsage')}
        icon={<HardDrive className="h-5 w-5 text-blue-500" />}
        value={`${percent.toFixed(1)}%`}
        caption={`${formatBytes(stats.used_size)} / ${formatBytes(stats.total_size)}`}
      >
        <div className="mt-3 h-2 w-full overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
          <div
            data-testid="disk-usage-bar"
            className="h-full rounded-full bg-linear-to-r from-blue-500 to-purple-500"
            style={{ width: `${barWidth}%` }}
          />
        </div>
      </StatCard>
      <StatCard
        index={1}
        testId="free-space"
        title={t('dashboard.freeSpace')}
        icon={<HardDrive className="h-5 w-5 text-green-500" />}
        value={formatBytes(stats.free_size)}
        caption={t('dashboard.availableOnYourSystem')}
      />
      <StatCard
        index={2}
        testId="large-files"
        title={t('dashboard.largeFiles')}
        icon={<TriangleAlert className="h-5 w-5 text-orange-500" />}
        value={String(stats.large_files_count ?? 0)}
        caption={`${formatBytes(stats.large_files_size)} ${t('dashboard.total')}`}
      />
      <StatCard
        index={3}
        testId="system-status"
        highlight
        title={t('dashboard.systemStatus')}
        icon={<Zap className="h-5 w-5 text-white" />}
        value={t('dashboard.healthy')}
        caption={t('dashboard.allSystemsOperational')}
      />
    </div>
  );
}
