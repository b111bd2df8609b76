import { Broom, Globe, History as HistoryIcon } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { StatCard } from '../frame/StatCard.jsx';
import { formatNumber, t } from '../frame/i18n.js';

function Card({ Icon, testId, highlight = false, ...card }) {
  return (
    <StatCard
      {...card}
      highlight={highlight}
      valueTestId={testId}
      icon={<Icon className={'h-5 w-5 ' + (highlight ? 'text-white' : 'text-blue-500')} />}
    />
  );
}

export function SummaryCards({ totals, browserCount, historyCount }) {
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
      <Card
        index={0}
        highlight
        title={t('browser.totalToClean')}
        Icon={Broom}
        value={formatBytes(totals.bytes)}
        caption={
          <span data-testid="browser-total-files">
            {formatNumber(totals.files)} {t('cleaner.files')}
          </span>
        }
        testId="browser-total-size"
      />
      <Card
        index={1}
        title={t('browser.browsers')}
        Icon={Globe}
        value={browserCount}
        caption={t('browser.detected')}
        testId="browser-count"
      />
      <Card
        index={2}
        title={t('browser.lastCleanings')}
        Icon={HistoryIcon}
        value={historyCount}
        caption={t('browser.operations')}
        testId="browser-history-count"
      />
    </div>
  );
}
