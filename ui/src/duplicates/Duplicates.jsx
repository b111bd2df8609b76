import { useState } from 'react';
import { Copy, Play, RefreshCw, Square, TriangleAlert } from 'lucide-react';
import { ConfirmDialog, namedFilesQuestion } from '../frame/ConfirmDialog.jsx';
import { nameList, pathNames } from '../frame/nameList.js';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { ACTIONS, GROUPS_SHOWN, outcomeFigures, selectionFigures } from './duplicates.js';
import { DuplicateGroup } from './DuplicateGroup.jsx';
import { FolderList } from './FolderList.jsx';
import { useDuplicates } from './useDuplicates.js';

const ACTION_KEYS = { trash: 'actionTrash', delete: 'actionDelete', hardlink: 'actionHardlink' };

function SearchProgress({ progress, onStop }) {
  return (
    <div className="card flex items-center gap-4 p-4" data-testid="duplicates-progress">
      <div className="type-body min-w-0 flex-1">
        <p className="animate-pulse">{t(`duplicates.stage_${progress?.stage ?? 'walk'}`)}</p>
        {progress && (
          <p className="type-caption text-slate-600 dark:text-slate-400" data-testid="duplicates-progress-figures">
            {t('duplicates.progress', { files: formatNumber(progress.files), size: formatBytes(progress.bytes) })}
          </p>
        )}
      </div>
      <button
        type="button"
        className="type-caption flex items-center gap-2 rounded-lg bg-red-700 px-3 py-2 font-medium text-white hover:bg-red-800"
        data-testid="duplicates-stop"
        onClick={onStop}
      >
        <Square className="h-4 w-4" />
        {t('duplicates.stop')}
      </button>
    </div>
  );
}

function Outcome({ outcome }) {
  if (!outcome) return null;
  if (outcome.status === 'refused') {
    return <ErrorBanner text={t('duplicates.refused', { reason: outcome.reason })} testId="duplicates-refused" />;
  }
  const figures = outcomeFigures(outcome);
  // A move to the Trash frees nothing until the Trash is emptied, and says so.
  const doneKey = figures.trashed ? 'duplicates.doneTrash' : 'duplicates.done';
  const parts = [t(doneKey, { count: formatNumber(figures.done), size: formatBytes(figures.freed) })];
  if (figures.changed > 0) parts.push(t('duplicates.changed', { count: formatNumber(figures.changed) }));
  if (figures.keptChanged > 0) parts.push(t('duplicates.keptChanged', { count: formatNumber(figures.keptChanged) }));
  if (figures.ownFiles > 0) parts.push(t('duplicates.ownFiles', { count: formatNumber(figures.ownFiles) }));
  if (figures.failed > 0) parts.push(t('duplicates.failed', { count: formatNumber(figures.failed) }));
  return (
    <p
      role="status"
      className="type-body rounded-lg bg-green-50 px-3 py-2 text-green-800 dark:bg-green-950/50 dark:text-green-200"
      data-testid="duplicates-outcome"
    >
      {parts.join(' · ')}
    </p>
  );
}

function Rules({ onRule, disabled }) {
  const [folder, setFolder] = useState('');
  const button =
    'type-caption rounded-lg bg-slate-100 px-3 py-1.5 hover:bg-slate-200 dark:bg-slate-800 dark:hover:bg-slate-700';
  return (
    <div className="flex flex-wrap items-center gap-2" data-testid="duplicates-rules">
      <span className="type-caption font-medium">{t('duplicates.rules')}</span>
      <button
        type="button"
        className={button}
        disabled={disabled}
        onClick={() => onRule('oldest')}
        data-testid="duplicates-rule-oldest"
      >
        {t('duplicates.keepOldest')}
      </button>
      <button
        type="button"
        className={button}
        disabled={disabled}
        onClick={() => onRule('newest')}
        data-testid="duplicates-rule-newest"
      >
        {t('duplicates.keepNewest')}
      </button>
      <button
        type="button"
        className={button}
        disabled={disabled || folder.trim() === ''}
        onClick={() => onRule('folder', folder.trim())}
        data-testid="duplicates-rule-folder"
      >
        {t('duplicates.keepInFolder')}
      </button>
      <input
        type="text"
        className="type-caption min-w-0 flex-1 rounded-lg border border-slate-300 bg-white px-2 py-1 dark:border-slate-700 dark:bg-slate-900"
        placeholder={t('duplicates.folderPath')}
        aria-label={t('duplicates.keepInFolder')}
        value={folder}
        onChange={(event) => setFolder(event.target.value)}
        data-testid="duplicates-rule-folder-input"
      />
    </div>
  );
}

export function Duplicates() {
  const state = useDuplicates();
  const [shown, setShown] = useState(GROUPS_SHOWN);
  const { result, choices, searching, applying } = state;
  const groups = result?.groups ?? [];
  const selected = result ? selectionFigures(groups, choices) : { count: 0, size: 0, paths: [] };
  const busy = searching || applying;

  return (
    <div className="space-y-6">
      <div className="flex items-start justify-between gap-4">
        <ScreenTitle titleKey="duplicates.title" subtitleKey="duplicates.subtitle" Icon={Copy} />
        <button
          type="button"
          className="btn-primary"
          data-testid="duplicates-search"
          disabled={busy}
          onClick={state.search}
        >
          {result ? <RefreshCw className="h-4 w-4" /> : <Play className="h-4 w-4" />}
          {result ? t('duplicates.searchAgain') : t('duplicates.search')}
        </button>
      </div>
      <div className="card grid gap-4 p-4 md:grid-cols-2">
        <FolderList
          labelKey="duplicates.roots"
          emptyKey="duplicates.rootsEmpty"
          folders={state.roots}
          onChange={state.setRoots}
          testId="duplicates-roots"
          disabled={busy}
        />
        <FolderList
          labelKey="duplicates.references"
          emptyKey="duplicates.referencesEmpty"
          folders={state.references}
          onChange={state.setReferences}
          testId="duplicates-references"
          disabled={busy}
        />
      </div>
      <ErrorBanner text={state.error} Icon={TriangleAlert} testId="duplicates-error" />
      {searching && <SearchProgress progress={state.progress} onStop={state.stop} />}
      {!searching && state.stopped && (
        <p role="status" className="type-body" data-testid="duplicates-stopped">
          {t('duplicates.stopped')}
        </p>
      )}
      <Outcome outcome={state.outcome} />
      {result && !searching && (
        <div className="space-y-4">
          <p className="type-body" data-testid="duplicates-summary">
            {groups.length === 0
              ? t('duplicates.none')
              : t('duplicates.summary', {
                  groups: formatNumber(groups.length),
                  size: formatBytes(result.wasted_bytes),
                })}
            {result.unreadable > 0 && ` · ${t('duplicates.unreadable', { count: formatNumber(result.unreadable) })}`}
          </p>
          {groups.length > 0 && (
            <>
              <Rules onRule={state.rule} disabled={applying} />
              <div className="flex flex-wrap items-center gap-3">
                <label className="type-caption flex items-center gap-2">
                  {t('duplicates.action')}
                  <select
                    className="rounded-lg border border-slate-300 bg-white px-2 py-1 dark:border-slate-700 dark:bg-slate-900"
                    value={state.action}
                    onChange={(event) => state.setAction(event.target.value)}
                    data-testid="duplicates-action"
                  >
                    {ACTIONS.map((action) => (
                      <option key={action} value={action}>
                        {t(`duplicates.${ACTION_KEYS[action]}`)}
                      </option>
                    ))}
                  </select>
                </label>
                <button
                  type="button"
                  className="btn-primary type-caption"
                  disabled={applying || selected.count === 0}
                  onClick={state.askApply}
                  data-testid="duplicates-apply"
                >
                  {applying ? t('duplicates.applying') : t('duplicates.apply', { count: formatNumber(selected.count) })}
                </button>
              </div>
              <ul className="space-y-3">
                {groups.slice(0, shown).map((group, i) => (
                  <DuplicateGroup
                    key={group.files[0].path}
                    group={group}
                    index={i}
                    choice={choices[i]}
                    action={state.action}
                    onKeep={state.keep}
                    onToggle={state.toggle}
                    disabled={applying}
                  />
                ))}
              </ul>
              {groups.length > shown && (
                <button
                  type="button"
                  className="btn-primary type-caption"
                  onClick={() => setShown(shown + GROUPS_SHOWN)}
                  data-testid="duplicates-more"
                >
                  {t('duplicates.showMore')}
                </button>
              )}
            </>
          )}
        </div>
      )}
      {state.confirming && (
        <ConfirmDialog
          deletes={state.action === 'delete'}
          title={t('duplicates.confirmTitle')}
          question={
            state.action === 'hardlink'
              ? t('duplicates.confirmHardlink', {
                  count: formatNumber(selected.count),
                  size: formatBytes(selected.size),
                  names: nameList(pathNames(selected.paths)),
                })
              : namedFilesQuestion(state.action, selected.paths, formatBytes(selected.size))
          }
          confirmLabel={t(`duplicates.${ACTION_KEYS[state.action]}`)}
          onConfirm={state.apply}
          onCancel={state.closeConfirmation}
          testId="duplicates-confirmation"
          confirmTestId="duplicates-confirm"
          cancelTestId="duplicates-cancel"
        >
          <p>{t('duplicates.confirmKept')}</p>
        </ConfirmDialog>
      )}
    </div>
  );
}
