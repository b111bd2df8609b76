import { middleCut } from '../frame/middleCut.js';
import { t } from '../frame/i18n.js';
import { allListedSelected, sizeText } from './largeFiles.js';
import { KeepButton } from '../settings/KeepButton.jsx';

// At most 100 rows (the search's limit), so every row is drawn.
export function LargeFileTable({ files, selection, onToggle, onToggleAll }) {
  return (
    <table className="type-body w-full table-fixed">
      <thead>
        <tr className="border-b border-slate-200 text-slate-600 dark:border-slate-800 dark:text-slate-400">
          <th className="w-10 py-2 text-left">
            <input
              type="checkbox"
              aria-label={t('largeFiles.selectAll')}
              className="h-4 w-4 accent-blue-600"
              data-testid="large-files-check-all"
              checked={allListedSelected(files, selection)}
              onChange={onToggleAll}
            />
          </th>
          <th className="py-2 text-left font-medium">{t('largeFiles.path')}</th>
          <th className="w-32 py-2 text-right font-medium">{t('largeFiles.size')}</th>
          <th className="w-40 py-2" aria-label={t('keep.alwaysKeep')} />
        </tr>
      </thead>
      <tbody>
        {files.map((file, index) => {
          const selected = selection.has(file.path);
          return (
            <tr
              key={file.path}
              data-testid={`large-file-row-${index}`}
              data-path={file.path}
              className={
                'border-b border-slate-100 dark:border-slate-800 ' + (selected ? 'bg-blue-50 dark:bg-blue-950/40' : '')
              }
            >
              <td className="py-2">
                <input
                  type="checkbox"
                  aria-label={file.path}
                  className="h-4 w-4 accent-blue-600"
                  data-testid={`large-file-check-${index}`}
                  checked={selected}
                  onChange={() => onToggle(file.path)}
                />
              </td>
              <td className="py-2 pr-4">
                <span className="block max-w-[36rem] truncate font-mono" title={file.path}>
                  {middleCut(file.path)}
                </span>
              </td>
              <td className="whitespace-nowrap py-2 text-right" data-testid={`large-file-size-${index}`}>
                {sizeText(file.size_mb)}
              </td>
              <td className="py-2 pl-3 text-right">
                <KeepButton path={file.path} testId={`large-file-keep-${index}`} />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
