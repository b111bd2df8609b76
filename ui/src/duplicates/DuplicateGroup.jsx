import { Copy } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatDate, t } from '../frame/i18n.js';
import { canAct, fileFate } from './duplicates.js';

const FATE_KEYS = { kept: 'fateKept', reference: 'fateReference', left: 'fateLeft' };
const FATE_CLASSES = {
  kept: 'bg-green-100 text-green-900 dark:bg-green-950 dark:text-green-100',
  reference: 'bg-blue-100 text-blue-900 dark:bg-blue-950 dark:text-blue-100',
  left: 'bg-slate-100 text-slate-800 dark:bg-slate-800 dark:text-slate-100',
};
const ACTED_CLASS = 'bg-red-100 text-red-900 dark:bg-red-950 dark:text-red-100';

export function fateText(fate) {
  return t(`duplicates.${FATE_KEYS[fate] ?? `fate_${fate}`}`);
}

// One group: each copy with a "keep" choice (exactly one), a box for whether the action takes it
// (none on the copy kept nor on copies in a reference folder), and the words for what happens to
// it. Every control names its file.
export function DuplicateGroup({ group, index, choice, action, onKeep, onToggle, disabled }) {
  return (
    <li className="card space-y-2 p-4" data-testid="duplicates-group">
      <p className="type-body flex items-center gap-2 font-medium">
        <Copy className="h-4 w-4 text-blue-500" />
        {t('duplicates.copies', { count: group.files.length, size: formatBytes(group.size) })}
        <span className="type-caption text-slate-500 dark:text-slate-400">· {formatBytes(group.wasted)}</span>
      </p>
      <ul className="space-y-1">
        {group.files.map((file, i) => {
          const fate = fileFate(group, choice, i, action);
          const kept = fate === 'kept';
          return (
            <li
              key={file.path}
              className="type-caption flex items-center gap-3"
              data-testid="duplicates-file"
              data-fate={fate}
            >
              <input
                type="radio"
                name={`keep-${index}`}
                checked={kept}
                disabled={disabled}
                onChange={() => onKeep(index, i)}
                aria-label={t('duplicates.keepThis', { path: file.path })}
                data-testid="duplicates-keep"
              />
              {canAct(group, choice, i) ? (
                <input
                  type="checkbox"
                  aria-label={t('duplicates.actOn', { fate: fateText(action), path: file.path })}
                  checked={!choice.spared.has(i)}
                  disabled={disabled}
                  onChange={() => onToggle(index, i)}
                  data-testid="duplicates-act"
                />
              ) : (
                <span className="w-[13px] shrink-0" aria-hidden="true" />
              )}
              <span className={'min-w-0 flex-1 truncate' + (kept ? ' font-medium' : '')} title={file.path}>
                {file.path}
              </span>
              <span
                className={'shrink-0 rounded px-2 ' + (FATE_CLASSES[fate] ?? ACTED_CLASS)}
                data-testid="duplicates-fate"
              >
                {fateText(fate)}
              </span>
              <span className="shrink-0 text-slate-500 dark:text-slate-400">{formatDate(file.modified)}</span>
            </li>
          );
        })}
      </ul>
    </li>
  );
}
