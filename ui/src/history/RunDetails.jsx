import { Dialog } from '../frame/Dialog.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { formatDate, formatNumber, t } from '../frame/i18n.js';
import { kindKey, whoKey } from './historyDays.js';

function Listed({ titleKey, items, render, testId }) {
  if (!items?.length) return null;
  return (
    <div>
      <h4 className="type-body font-medium">{t(titleKey)}</h4>
      <ul className="type-caption max-h-40 overflow-auto font-mono" data-testid={testId}>
        {items.map((item, index) => (
          <li key={index} className="truncate" title={render(item)}>
            {render(item)}
          </li>
        ))}
      </ul>
    </div>
  );
}

// Everything one run's record holds.
export function RunDetails({ record, onClose }) {
  return (
    <Dialog title={t(kindKey(record.kind))} onClose={onClose} className="max-w-[42rem]" testId="history-details">
      <dl className="type-body grid grid-cols-[10rem_1fr] gap-x-4 gap-y-1">
        <dt>{t('history.started')}</dt>
        <dd>{formatDate(record.started)}</dd>
        <dt>{t('history.ended')}</dt>
        <dd>{formatDate(record.ended)}</dd>
        <dt>{t('history.who')}</dt>
        <dd data-testid="history-details-who">{t(whoKey(record.who))}</dd>
        <dt>{t('history.files')}</dt>
        <dd>
          {formatNumber(record.files)} · {formatBytes(record.bytes)}
        </dd>
      </dl>
      <div className="mt-3 space-y-3">
        <Listed titleKey="history.roots" items={record.roots} render={(root) => root} testId="history-details-roots" />
        <Listed
          titleKey="history.detections"
          items={record.detections}
          render={(d) => `${d.name}: ${d.path}`}
          testId="history-details-detections"
        />
        <Listed
          titleKey="history.actions"
          items={record.actions}
          render={(a) => `${a.action} ${a.outcome}: ${a.path}${a.error ? ` (${a.error})` : ''}`}
          testId="history-details-actions"
        />
        <Listed titleKey="history.errors" items={record.errors} render={(e) => e} testId="history-details-errors" />
      </div>
      <button
        type="button"
        onClick={onClose}
        data-testid="history-details-close"
        className="type-body mt-4 self-end rounded-lg bg-blue-700 px-4 py-2 font-medium text-white hover:bg-blue-800"
      >
        {t('confirm.close')}
      </button>
    </Dialog>
  );
}
