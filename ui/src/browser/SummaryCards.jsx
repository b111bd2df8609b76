import { Broom, Globe, History as HistoryIcon } from 'lucide-react';
import { formatBytes } from '../shell/formatBytes.js';
import { StatCard } from '../shell/StatCard.jsx';
import { browserTotals } from './browserFiles.js';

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

export function SummaryCards({ categories, historyCount }) {
  const totals = browserTotals(categories);
  return (
    <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
      <Card
        index={0}
        highlight
        title="Total à nettoyer"
        Icon={Broom}
        value={formatBytes(totals.bytes)}
        caption={<span data-testid="browser-total-files">{totals.files} fichiers</span>}
        testId="browser-total-size"
      />
      <Card
        index={1}
        title="Navigateurs"
        Icon={Globe}
        value={categories.length}
        caption="détectés"
        testId="browser-count"
      />
      <Card
        index={2}
        title="Derniers nettoyages"
        Icon={HistoryIcon}
        value={historyCount}
        caption="opérations"
        testId="browser-history-count"
      />
    </div>
  );
}
