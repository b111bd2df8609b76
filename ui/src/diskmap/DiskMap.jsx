import { useEffect, useMemo, useRef, useState } from 'react';
import { ArrowLeft, ChevronRight, FileInput, LayoutGrid, Play, RefreshCw, Square, TriangleAlert } from 'lucide-react';
import { ConfirmDialog, deletionQuestion, trashQuestion } from '../frame/ConfirmDialog.jsx';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { COMMANDS } from '../frame/commands.js';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { currentLanguage, t } from '../frame/i18n.js';
import { writeItem } from '../frame/storage.js';
import { invoke } from '../frame/bridge.js';
import { useDiskMap } from './useDiskMap.js';
import { TreemapView } from './TreemapView.jsx';
import { LargestList } from './LargestList.jsx';
import { LARGE_FILE_HANDOFF, baseName, dayText, growthText, largeFileRecord, withSizes } from './entries.js';

function Breadcrumb({ levels, onGoTo, onUp }) {
  return (
    <nav className="flex min-w-0 items-center gap-1" data-testid="diskmap-breadcrumb" aria-label={t('diskmap.where')}>
      <button
        type="button"
        className="rounded p-1 text-slate-500 hover:bg-slate-100 disabled:opacity-40 dark:hover:bg-slate-800"
        data-testid="diskmap-up"
        aria-label={t('diskmap.back')}
        title={t('diskmap.back')}
        disabled={levels.length < 2}
        onClick={onUp}
      >
        <ArrowLeft className="h-4 w-4" />
      </button>
      {levels.map((level, index) => (
        <span key={level.path} className="flex min-w-0 items-center gap-1">
          {index > 0 && <ChevronRight className="h-3 w-3 shrink-0 text-slate-400" />}
          <button
            type="button"
            className="type-body truncate rounded px-1 hover:bg-slate-100 dark:hover:bg-slate-800"
            data-testid="diskmap-crumb"
            onClick={() => onGoTo(index)}
          >
            {index === 0 ? level.path : baseName(level.path)}
          </button>
        </span>
      ))}
    </nav>
  );
}

function WalkProgress({ progress, onStop }) {
  return (
    <div className="card space-y-3 p-4" data-testid="diskmap-progress">
      <div className="h-2 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-800">
        <div className="h-full w-1/3 animate-[diskmap-sweep_1.2s_ease-in-out_infinite] rounded-full bg-linear-to-r from-blue-500 to-purple-500" />
      </div>
      <div className="flex items-center gap-4">
        <div className="type-body min-w-0 flex-1">
          <p className="animate-pulse">{t('diskmap.scanning')}</p>
          {progress && (
            <p
              className="type-caption truncate text-slate-600 dark:text-slate-400"
              data-testid="diskmap-progress-figures"
            >
              {progress.entries} {t('diskmap.entries')} · {formatBytes(progress.bytes)} · {progress.currentFolder}
            </p>
          )}
        </div>
        <button
          type="button"
          className="flex items-center gap-2 type-caption rounded-lg bg-red-700 px-3 py-2 font-medium text-white hover:bg-red-800"
          data-testid="diskmap-stop"
          onClick={onStop}
        >
          <Square className="h-4 w-4" />
          {t('diskmap.stop')}
        </button>
      </div>
    </div>
  );
}

// A row of buttons of which one is pressed: what the map shows and in which order.
function Choices({ name, testId, options, chosen, onChoose }) {
  return (
    <div className="flex items-center gap-1" role="group" aria-label={t(name)} data-testid={testId}>
      <span className="type-caption text-slate-600 dark:text-slate-400">{t(name)} :</span>
      {options.map(([value, label, hint]) => (
        <button
          key={value}
          type="button"
          aria-pressed={chosen === value}
          title={hint ? t(hint) : undefined}
          data-testid={`${testId}-${value}`}
          className={
            'type-caption rounded px-2 py-1 ' +
            (chosen === value
              ? 'bg-blue-700 text-white'
              : 'text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800')
          }
          onClick={() => onChoose(value)}
        >
          {t(label)}
        </button>
      ))}
    </div>
  );
}

// On-disk or apparent sizes, as du offers; the screen says which it shows.
const SIZE_KINDS = [
  ['disk', 'diskmap.onDisk', 'diskmap.onDiskHint'],
  ['apparent', 'diskmap.apparent', 'diskmap.apparentHint'],
];

// Largest first, or grew most first when an earlier map of the folder tells what grew.
const ORDERS = [
  ['size', 'diskmap.bySize'],
  ['growth', 'diskmap.byGrowth'],
];

// What acting on a file came to: its words, and whether it went (told by the answer's counts).
function actionNotice(path, toTrash, outcome) {
  if (!outcome) return null;
  const failed = Array.isArray(outcome.failed) ? outcome.failed : [];
  if (failed.length > 0) return { text: t('diskmap.leftInPlace', { path, text: failed[0].error }), ok: false };
  if (!toTrash && !(Number(outcome.deleted) > 0)) return { text: t('diskmap.notDeleted', { path }), ok: false };
  const size = formatBytes(toTrash ? outcome.size : outcome.freed);
  return { text: t(toTrash ? 'diskmap.trashed' : 'diskmap.deleted', { path, size }), ok: true };
}

// What the map shows beside the folder's size: its change since the last map, or that this is
// the first one; nothing for a map opened from a file.
function growthLine(node, previous, source) {
  if (source) return null;
  if (!previous) return t('diskmap.firstMap');
  const change = growthText(node.growth, formatBytes);
  if (change === null) return null;
  return t('diskmap.grownSince', { change, date: dayText(previous.time, currentLanguage()) });
}

function OpenScanButton({ disabled, onOpen }) {
  const input = useRef(null);
  return (
    <>
      <input
        ref={input}
        type="file"
        accept=".json,.gz,.zst,application/json,application/gzip,application/zstd"
        className="hidden"
        data-testid="diskmap-open-scan-file"
        onChange={(event) => {
          const file = event.target.files?.[0];
          event.target.value = '';
          if (file) onOpen(file);
        }}
      />
      <button
        type="button"
        className="flex items-center gap-2 type-caption rounded-lg border border-slate-300 px-3 py-2 font-medium text-slate-700 hover:bg-slate-100 disabled:opacity-60 dark:border-slate-700 dark:text-slate-200 dark:hover:bg-slate-800"
        data-testid="diskmap-open-scan"
        title={t('diskmap.openScanHint')}
        disabled={disabled}
        onClick={() => input.current?.click()}
      >
        <FileInput className="h-4 w-4" />
        {t('diskmap.openScan')}
      </button>
    </>
  );
}

export function DiskMap({ onNavigate }) {
  const map = useDiskMap();
  const { levels, walking } = map;
  const [sizeKind, setSizeKind] = useState('disk');
  const [order, setOrder] = useState('size');
  // {path, entry, toTrash} while the question before acting on a file is open.
  const [asking, setAsking] = useState(null);
  const [notice, setNotice] = useState(null);
  const { previous, source } = map;
  const level = levels[levels.length - 1];
  const here = useMemo(() => (level ? { ...level, node: withSizes(level.node, sizeKind) } : level), [level, sizeKind]);

  // Going into a folder or back out redraws every tile: the focus goes to the folder's heading
  // rather than falling out of the page. A new scan of the same folder leaves it where it is.
  const levelHeading = useRef(null);
  const shownPath = useRef(null);
  const path = here?.path ?? null;
  useEffect(() => {
    if (shownPath.current !== null && path !== null && path !== shownPath.current) {
      levelHeading.current?.focus({ preventScroll: true });
    }
    shownPath.current = path;
  }, [path]);

  // The core shows a file through its folder, never opening the file itself.
  const open = (path) => {
    invoke(COMMANDS.showInFileManager, { path }).catch((failure) => console.error('Cannot open the folder:', failure));
  };

  const send = (path, entry) => {
    writeItem(LARGE_FILE_HANDOFF, JSON.stringify([largeFileRecord(path, entry)]), 'session');
    onNavigate?.('cleaner');
  };

  const act = async () => {
    const { path, toTrash } = asking;
    setAsking(null);
    setNotice(await map.remove(path, toTrash).then((outcome) => actionNotice(path, toTrash, outcome)));
  };

  return (
    <div className="space-y-6">
      <div className="flex items-start justify-between gap-4">
        <ScreenTitle titleKey="diskmap.title" subtitleKey="diskmap.subtitle" Icon={LayoutGrid} />
        <div className="flex shrink-0 items-center gap-2">
          <OpenScanButton disabled={walking} onOpen={map.openScan} />
          <button
            type="button"
            className="btn-primary"
            data-testid="diskmap-scan"
            disabled={walking}
            onClick={map.scan}
          >
            {levels.length > 0 && !source ? <RefreshCw className="h-4 w-4" /> : <Play className="h-4 w-4" />}
            {source ? t('diskmap.scanMine') : levels.length > 0 ? t('diskmap.rescan') : t('diskmap.scan')}
          </button>
        </div>
      </div>
      {source && (
        <p className="card type-body p-3" data-testid="diskmap-imported">
          {t('diskmap.imported', {
            root: source.root,
            program: source.program ?? t('diskmap.importedUnknown'),
            date: source.time ? dayText(source.time, currentLanguage()) : '?',
          })}
        </p>
      )}
      <ErrorBanner text={map.error} Icon={TriangleAlert} testId="diskmap-error" />
      {notice && (
        <p
          role={notice.ok ? 'status' : 'alert'}
          data-testid="diskmap-notice"
          className={
            'type-body rounded-lg px-3 py-2 ' +
            (notice.ok
              ? 'bg-green-50 text-green-800 dark:bg-green-950/50 dark:text-green-200'
              : 'bg-red-50 text-red-800 dark:bg-red-950/50 dark:text-red-200')
          }
        >
          {notice.text}
        </p>
      )}
      {asking && (
        <ConfirmDialog
          deletes
          title={t(asking.toTrash ? 'confirm.trashTitle' : 'confirm.deleteTitle')}
          question={(asking.toTrash ? trashQuestion : deletionQuestion)(1, formatBytes(asking.entry.apparent_size))}
          confirmLabel={t(asking.toTrash ? 'confirm.trash' : 'confirm.delete')}
          onConfirm={act}
          onCancel={() => setAsking(null)}
          testId="diskmap-confirmation"
          confirmTestId="diskmap-confirm"
          cancelTestId="diskmap-cancel"
        >
          <p className="break-all font-mono text-xs" data-testid="diskmap-confirmation-path">
            {asking.path}
          </p>
        </ConfirmDialog>
      )}
      {walking && <WalkProgress progress={map.progress} onStop={map.stop} />}
      {here && (
        <>
          <div className="flex items-center justify-between gap-4">
            <Breadcrumb levels={levels} onGoTo={map.goTo} onUp={map.up} />
            <Choices
              name="diskmap.sizes"
              testId="diskmap-sizes"
              options={SIZE_KINDS}
              chosen={sizeKind}
              onChoose={setSizeKind}
            />
            {previous && (
              <Choices
                name="diskmap.sortBy"
                testId="diskmap-order"
                options={ORDERS}
                chosen={order}
                onChoose={setOrder}
              />
            )}
            <p className="type-caption shrink-0 text-slate-600 dark:text-slate-400" data-testid="diskmap-summary">
              {formatBytes(here.node.size)} {sizeKind === 'apparent' ? t('diskmap.apparent') : t('diskmap.onDisk')} ·{' '}
              {here.node.files} {t('diskmap.files')} · {here.node.folders} {t('diskmap.folders')}
              {map.unreadable > 0 && ` · ${t('diskmap.unreadable', { count: map.unreadable })}`}
            </p>
          </div>
          <h3
            ref={levelHeading}
            tabIndex={-1}
            className="type-subheading truncate"
            title={here.path}
            data-testid="diskmap-level-heading"
          >
            {levels.length > 1 ? baseName(here.path) : here.path}
          </h3>
          {growthLine(here.node, previous, source) && (
            <p className="type-caption text-slate-600 dark:text-slate-400" data-testid="diskmap-growth">
              {growthLine(here.node, previous, source)}
            </p>
          )}
          <div className="grid gap-6 lg:grid-cols-[minmax(0,2fr)_minmax(0,1fr)]">
            <TreemapView node={here.node} onEnter={map.enter} />
            <LargestList
              level={here}
              order={previous ? order : 'size'}
              since={previous ? dayText(previous.time, currentLanguage()) : null}
              onOpen={source ? null : open}
              onSend={source ? null : send}
              onRemove={source ? null : (path, entry, toTrash) => setAsking({ path, entry, toTrash })}
            />
          </div>
        </>
      )}
    </div>
  );
}
