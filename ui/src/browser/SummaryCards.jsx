import { Broom, Globe, History as HistoryIcon } from 'lucide-react';
import { formatBytes } from '../shell/formatBytes.js';
import { motion, riseIn } from '../shell/motion.js';
import { browserTotals } from './browserFiles.js';

function Card({ index, title, Icon, value, caption, testId, highlight = false }) {
  return (
    <motion.div
      {...riseIn(index)}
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
        <Icon className={'h-5 w-5 ' + (highlight ? 'text-white' : 'text-blue-500')} />
      </div>
      <div className="text-2xl font-bold" data-testid={testId}>
        {value}
      </div>
      <div className={'type-caption mt-1 ' + (highlight ? 'text-white/80' : 'text-slate-500 dark:text-slate-400')}>
        {caption}
      </div>
    </motion.div>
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
