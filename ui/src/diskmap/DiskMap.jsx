import { useEffect, useMemo, useRef, useState } from 'react';
import { ArrowLeft, ChevronRight, LayoutGrid, Play, RefreshCw, Square, TriangleAlert } from 'lucide-react';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { COMMANDS } from '../frame/commands.js';
import { ScreenTitle } from '../frame/ScreenTitle.jsx';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import { writeItem } from '../frame/storage.js';
import { invoke } from '../frame/bridge.js';
import { useDiskMap } from './useDiskMap.js';
import { TreemapView } from './TreemapView.jsx';
import { LargestList } from './LargestList.jsx';
import { LARGE_FILE_HANDOFF, baseName, largeFileRecord, withSizes } from './entries.js';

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

// On-disk or apparent sizes, as du offers; the screen says which it shows.
function SizeChoice({ kind, onChoose }) {
  return (
    <div className="flex items-center gap-1" role="group" aria-label={t('diskmap.sizes')} data-testid="diskmap-sizes">
      <span className="type-caption text-slate-600 dark:text-slate-400">{t('diskmap.sizes')} :</span>
      {[
        ['disk', 'diskmap.onDisk', 'diskmap.onDiskHint'],
        ['apparent', 'diskmap.apparent', 'diskmap.apparentHint'],
      ].map(([value, label, hint]) => (
        <button
          key={value}
          type="button"
          aria-pressed={kind === value}
          title={t(hint)}
          data-testid={`diskmap-sizes-${value}`}
          className={
            'type-caption rounded px-2 py-1 ' +
            (kind === value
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

export function DiskMap({ onNavigate }) {
  const map = useDiskMap();
  const { levels, walking } = map;
  const [sizeKind, setSizeKind] = useState('disk');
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

  return (
    <div className="space-y-6">
      <div className="flex items-start justify-between gap-4">
        <ScreenTitle titleKey="diskmap.title" subtitleKey="diskmap.subtitle" Icon={LayoutGrid} />
        <button type="button" className="btn-primary" data-testid="diskmap-scan" disabled={walking} onClick={map.scan}>
          {levels.length > 0 ? <RefreshCw className="h-4 w-4" /> : <Play className="h-4 w-4" />}
          {levels.length > 0 ? t('diskmap.rescan') : t('diskmap.scan')}
        </button>
      </div>
      <ErrorBanner text={map.error} Icon={TriangleAlert} testId="diskmap-error" />
      {walking && <WalkProgress progress={map.progress} onStop={map.stop} />}
      {here && (
        <>
          <div className="flex items-center justify-between gap-4">
            <Breadcrumb levels={levels} onGoTo={map.goTo} onUp={map.up} />
            <SizeChoice kind={sizeKind} onChoose={setSizeKind} />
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
          <div className="grid gap-6 lg:grid-cols-[minmax(0,2fr)_minmax(0,1fr)]">
            <TreemapView node={here.node} onEnter={map.enter} />
            <LargestList level={here} onOpen={open} onSend={send} />
          </div>
        </>
      )}
    </div>
  );
}
