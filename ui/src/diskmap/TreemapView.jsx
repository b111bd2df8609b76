import { useMemo, useState } from 'react';
import { formatBytes } from '../frame/formatBytes.js';
import { t } from '../frame/i18n.js';
import { layoutTreemap } from './treemap.js';
import { folderColours, shareText, tileColour } from './entries.js';

// The map is laid out in a fixed space and drawn in percentages of it, so it follows the width
// of the screen without measuring anything.
const SPACE = { x: 0, y: 0, w: 1000, h: 600 };
const MIN_AREA = 900; // about 30 × 30 units: room to see and to click
const LABEL_WIDTH = 70;
const LABEL_HEIGHT = 28;

const percent = (value, whole) => `${(value / whole) * 100}%`;

function Tile({ rect, total, colour, onEnter, onHover }) {
  const { entry } = rect;
  const size = formatBytes(entry.size);
  const share = `(${shareText(entry.size, total)})`;
  const labelled = rect.w >= LABEL_WIDTH && rect.h >= LABEL_HEIGHT;
  return (
    <button
      type="button"
      data-testid="diskmap-tile"
      data-name={entry.name}
      data-kind={entry.kind}
      title={`${entry.name} — ${size} ${share}`}
      onClick={() => onEnter(entry)}
      onMouseEnter={() => onHover(entry)}
      onFocus={() => onHover(entry)}
      className={
        'absolute overflow-hidden border border-white/70 p-1 text-left text-xs leading-tight text-white dark:border-slate-950/70 ' +
        colour +
        (entry.kind === 'folder' ? ' cursor-pointer hover:brightness-110' : ' cursor-default')
      }
      style={{
        left: percent(rect.x, SPACE.w),
        top: percent(rect.y, SPACE.h),
        width: percent(rect.w, SPACE.w),
        height: percent(rect.h, SPACE.h),
      }}
    >
      {/* The name read aloud is the text shown, with what does not fit kept for screen readers. */}
      {labelled ? (
        <>
          <span className="block truncate font-medium">{entry.name}</span>
          <span className="block truncate">{size}</span>
          <span className="sr-only">{share}</span>
        </>
      ) : (
        <span className="sr-only">{`${entry.name} ${size} ${share}`}</span>
      )}
    </button>
  );
}

export function TreemapView({ node, onEnter }) {
  const [hovered, setHovered] = useState(null);
  const rects = useMemo(() => layoutTreemap(node.children ?? [], SPACE, MIN_AREA), [node]);
  const colours = useMemo(() => folderColours(node.children), [node]);
  return (
    <div className="space-y-2">
      <div
        className="relative aspect-[5/3] w-full overflow-hidden rounded-lg bg-slate-100 dark:bg-slate-800"
        data-testid="diskmap-treemap"
        onMouseLeave={() => setHovered(null)}
      >
        {rects.length === 0 && (
          <p className="type-body absolute inset-0 flex items-center justify-center text-slate-600 dark:text-slate-400">
            {t('diskmap.empty')}
          </p>
        )}
        {rects.map((rect) => (
          <Tile
            key={`${rect.entry.kind}:${rect.entry.name}`}
            rect={rect}
            total={node.size}
            colour={tileColour(rect.entry, colours)}
            onEnter={onEnter}
            onHover={setHovered}
          />
        ))}
      </div>
      <p className="type-caption h-4 truncate text-slate-600 dark:text-slate-400" data-testid="diskmap-hover">
        {hovered &&
          `${hovered.name} — ${formatBytes(hovered.size)} — ${shareText(hovered.size, node.size)} ${t('diskmap.share')}`}
      </p>
    </div>
  );
}
