import { FolderOpen, Send, Trash2, XCircle } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import {
  LARGEST_COUNT,
  folderColours,
  growthText,
  joinPath,
  largestEntries,
  shareText,
  tileColour,
} from './entries.js';

// Files go to the Trash or are deleted after the question; folders are left to the file manager.
function RemoveButtons({ path, entry, onRemove }) {
  if (!onRemove || entry.kind !== 'file') return null;
  return (
    <>
      {[
        [true, 'diskmap.toTrash', 'diskmap-trash', Trash2],
        [false, 'diskmap.delete', 'diskmap-delete', XCircle],
      ].map(([toTrash, label, testId, Icon]) => (
        <button
          key={testId}
          type="button"
          title={t(label)}
          aria-label={t(label)}
          data-testid={testId}
          onClick={() => onRemove(path, entry, toTrash)}
          className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-red-600 dark:hover:bg-slate-800"
        >
          <Icon className="h-4 w-4" />
        </button>
      ))}
    </>
  );
}

// onOpen, onSend and onRemove are null for a map opened from a file: its paths are another machine's.
export function LargestList({ level, order = 'size', since = null, onOpen, onSend, onRemove }) {
  const entries = largestEntries(level.node, LARGEST_COUNT, order);
  const colours = folderColours(level.node.children);
  return (
    <div className="card space-y-2 p-4" data-testid="diskmap-largest">
      <h3 className="type-subheading">{t('diskmap.largest')}</h3>
      {entries.length === 0 && <p className="type-body text-slate-600 dark:text-slate-400">{t('diskmap.empty')}</p>}
      <ul className="space-y-1">
        {entries.map((entry) => {
          const path = joinPath(level.path, entry.name);
          return (
            <li key={entry.name} className="flex items-center gap-2" data-testid="diskmap-largest-row">
              <span className={'h-3 w-3 shrink-0 rounded-sm ' + tileColour(entry, colours)} />
              <span className="type-body min-w-0 flex-1 truncate" title={path}>
                {entry.name}
              </span>
              <span className="type-caption shrink-0 text-slate-600 dark:text-slate-400">
                {formatBytes(entry.size)} · {shareText(entry.size, level.node.size)}
                {since && growthText(entry.growth, formatBytes) !== null && (
                  <span data-testid="diskmap-row-growth">
                    {' · '}
                    {t('diskmap.grownSince', { change: growthText(entry.growth, formatBytes), date: since })}
                  </span>
                )}
              </span>
              {onOpen && (
                <button
                  type="button"
                  title={t('diskmap.openFolder')}
                  aria-label={t('diskmap.openFolder')}
                  data-testid="diskmap-open"
                  onClick={() => onOpen(path)}
                  className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-blue-500 dark:hover:bg-slate-800"
                >
                  <FolderOpen className="h-4 w-4" />
                </button>
              )}
              {!onSend ? null : entry.kind === 'file' ? (
                <button
                  type="button"
                  title={t('diskmap.sendToLargeFiles')}
                  aria-label={t('diskmap.sendToLargeFiles')}
                  data-testid="diskmap-send"
                  onClick={() => onSend(path, entry)}
                  className="rounded p-1 text-slate-500 hover:bg-slate-100 hover:text-blue-500 dark:hover:bg-slate-800"
                >
                  <Send className="h-4 w-4" />
                </button>
              ) : (
                <span className="w-6" />
              )}
              <RemoveButtons path={path} entry={entry} onRemove={onRemove} />
            </li>
          );
        })}
      </ul>
    </div>
  );
}
