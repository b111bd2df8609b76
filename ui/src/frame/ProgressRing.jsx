import { Square } from 'lucide-react';

const RADIUS = 100;
const CIRCUMFERENCE = 628;
const SWEEP = CIRCUMFERENCE / 4;

// Shown only while its operation runs. With a percentage the arc fills to it; without one (a walk
// whose end is not known) a quarter arc turns and the centre shows the figures so far.
export function ProgressRing({ percent, figures, label, stopLabel, onStop, stopTestId }) {
  const known = typeof percent === 'number' && Number.isFinite(percent);
  const offset = known ? CIRCUMFERENCE - (CIRCUMFERENCE * percent) / 100 : CIRCUMFERENCE - SWEEP;
  return (
    <div className="flex flex-col items-center gap-4 py-6" data-testid="progress-ring">
      <div
        className="relative h-56 w-56"
        role="progressbar"
        aria-label={label}
        aria-valuemin={known ? 0 : undefined}
        aria-valuemax={known ? 100 : undefined}
        aria-valuenow={known ? Math.round(percent) : undefined}
        aria-valuetext={known ? undefined : figures}
      >
        <svg className={'h-56 w-56 -rotate-90' + (known ? '' : ' animate-spin')} viewBox="0 0 224 224">
          <circle
            cx="112"
            cy="112"
            r={RADIUS}
            fill="none"
            strokeWidth="12"
            className="stroke-slate-200 dark:stroke-slate-800"
          />
          <circle
            cx="112"
            cy="112"
            r={RADIUS}
            fill="none"
            strokeWidth="12"
            strokeLinecap="round"
            strokeDasharray={CIRCUMFERENCE}
            strokeDashoffset={offset}
            className="stroke-blue-500 transition-[stroke-dashoffset] duration-300"
          />
        </svg>
        <div className="absolute inset-0 flex items-center justify-center px-8 text-center">
          {known ? (
            <span className="text-3xl font-bold" data-testid="progress-percent">
              {Math.round(percent)}%
            </span>
          ) : (
            <span className="type-subheading" data-testid="progress-figures">
              {figures}
            </span>
          )}
        </div>
      </div>
      {label && <p className="type-body animate-pulse text-slate-600 dark:text-slate-300">{label}</p>}
      {onStop && (
        <button
          type="button"
          data-testid={stopTestId}
          onClick={onStop}
          className="type-body flex items-center gap-2 rounded-lg bg-red-700 px-4 py-2 font-medium text-white hover:bg-red-800"
        >
          <Square className="h-4 w-4" />
          {stopLabel}
        </button>
      )}
    </div>
  );
}
