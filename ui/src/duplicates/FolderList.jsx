import { useState } from 'react';
import { FolderPlus, X } from 'lucide-react';
import { t } from '../frame/i18n.js';
import { addFolder } from './duplicates.js';

// A list of folder paths the user types in, each removable; `emptyKey` says what none means.
export function FolderList({ labelKey, emptyKey, folders, onChange, testId, disabled }) {
  const [typed, setTyped] = useState('');
  const add = (event) => {
    event.preventDefault();
    onChange(addFolder(folders, typed));
    setTyped('');
  };
  return (
    <div className="space-y-2" data-testid={testId}>
      <p className="type-body font-medium">{t(labelKey)}</p>
      <ul className="flex flex-wrap gap-2">
        {folders.length === 0 && <li className="type-caption text-slate-500 dark:text-slate-400">{t(emptyKey)}</li>}
        {folders.map((folder) => (
          <li
            key={folder}
            className="type-caption flex items-center gap-1 rounded-full bg-slate-100 py-1 pl-3 pr-1 dark:bg-slate-800"
            data-testid={`${testId}-item`}
          >
            {folder}
            <button
              type="button"
              className="rounded-full p-1 hover:bg-slate-200 dark:hover:bg-slate-700"
              aria-label={t('duplicates.remove', { path: folder })}
              disabled={disabled}
              onClick={() => onChange(folders.filter((f) => f !== folder))}
            >
              <X className="h-3 w-3" />
            </button>
          </li>
        ))}
      </ul>
      <form className="flex gap-2" onSubmit={add}>
        <input
          type="text"
          className="type-body min-w-0 flex-1 rounded-lg border border-slate-300 bg-white px-3 py-1.5 dark:border-slate-700 dark:bg-slate-900"
          placeholder={t('duplicates.folderPath')}
          aria-label={`${t(labelKey)} — ${t('duplicates.folderPath')}`}
          value={typed}
          disabled={disabled}
          onChange={(event) => setTyped(event.target.value)}
          data-testid={`${testId}-input`}
        />
        <button type="submit" className="btn-primary type-caption" disabled={disabled} data-testid={`${testId}-add`}>
          <FolderPlus className="h-4 w-4" />
          {t('duplicates.add')}
        </button>
      </form>
    </div>
  );
}
