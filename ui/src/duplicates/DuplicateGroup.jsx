import { Copy } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatDate, t } from '../frame/i18n.js';

// One group: each copy with a "keep" choice (exactly one) and, for the others, whether the
// action takes it. The copy kept has no box to tick.
export function DuplicateGroup({ group, index, choice, onKeep, onToggle, disabled }) {
  return (
    <li className="card space-y-2 p-4" data-testid="duplicates-group">
      <p className="type-body flex items-center gap-2 font-medium">
        <Copy className="h-4 w-4 text-blue-500" />
        {t('duplicates.copies', { count: group.files.length, size: formatBytes(group.size) })}
        <span className="type-caption text-slate-500 dark:text-slate-400">· {formatBytes(group.wasted)}</span>
      </p>
      <ul className="space-y-1">
        {group.files.map((file, i) => {
          const kept = i === choice.keep;
          return (
            <li key={file.path} className="type-caption flex items-center gap-3" data-testid="duplicates-file">
              <label className="flex shrink-0 items-center gap-1">
                <input
                  type="radio"
                  name={`keep-${index}`}
                  checked={kept}
                  disabled={disabled}
                  onChange={() => onKeep(index, i)}
                  data-testid="duplicates-keep"
                />
                {kept ? t('duplicates.kept') : t('duplicates.keep')}
              </label>
              {!kept && (
                <input
                  type="checkbox"
                  aria-label={file.path}
                  checked={!choice.spared.has(i)}
                  disabled={disabled}
                  onChange={() => onToggle(index, i)}
                  data-testid="duplicates-act"
                />
              )}
              <span className={'min-w-0 flex-1 truncate' + (kept ? ' font-medium' : '')} title={file.path}>
                {file.path}
              </span>
              {file.reference && (
                <span className="rounded bg-blue-100 px-2 text-blue-900 dark:bg-blue-950 dark:text-blue-100">
                  {t('duplicates.reference')}
                </span>
              )}
              <span className="shrink-0 text-slate-500 dark:text-slate-400">{formatDate(file.modified)}</span>
            </li>
          );
        })}
      </ul>
    </li>
  );
}
