import { HardDrive, TriangleAlert, Zap } from 'lucide-react';
import { formatBytes } from '../shell/formatBytes.js';
import { motion, riseIn } from '../shell/motion.js';
import { t } from '../shell/i18n.js';

function StatCard({ index, testId, title, icon, value, caption, children, highlight = false }) {
  return (
    <motion.div
      {...riseIn(index)}
      data-testid={testId}
      className={
        highlight
          ? 'rounded-[0.75rem] bg-linear-to-r from-blue-500 to-purple-500 p-5 text-white shadow-[0_10px_30px_rgba(0,0,0,0.1)]'
          : 'card p-5'
      }
    >
      <div className="mb-3 flex items-center justify-between">
        <span className={'type-subheading ' + (highlight ? 'text-white/90' : 'text-slate-600 dark:text-slate-300')}>
          {title}
        </span>
        {icon}
      </div>
      <div className="text-2xl font-bold" data-testid={`${testId}-value`}>
        {value}
      </div>
      {children}
      <div
        className={'type-caption mt-1 ' + (highlight ? 'text-white/80' : 'text-slate-500 dark:text-slate-400')}
        data-testid={`${testId}-caption`}
      >
        {caption}
      </div>
    </motion.div>
  );
}

export function StatCards({ stats }) {
  const percent = Number(stats.percentage_used) || 0;
  const barWidth = Math.min(100, Math.max(0, percent));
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
