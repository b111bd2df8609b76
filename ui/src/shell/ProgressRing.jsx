import { Square } from 'lucide-react';

const RADIUS = 100;
const CIRCUMFERENCE = 628;

// Shown only while its operation runs; the screen decides the line under it and the stop action.
export function ProgressRing({ percent, label, stopLabel, onStop, stopTestId }) {
  const offset = CIRCUMFERENCE - (CIRCUMFERENCE * percent) / 100;
  return (
    <div className="flex flex-col items-center gap-4 py-6" data-testid="progress-ring">
      <div className="relative h-56 w-56">
        <svg className="h-56 w-56 -rotate-90" viewBox="0 0 224 224">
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
            className="stroke-blue-500 transition-[stroke-dashoffset] duration-100"
          />
        </svg>
        <div className="absolute inset-0 flex items-center justify-center">
          <span className="text-3xl font-bold" data-testid="progress-percent">
            {Math.round(percent)}%
          </span>
        </div>
      </div>
      {label && <p className="animate-pulse text-slate-600 dark:text-slate-400">{label}</p>}
      {onStop && (
        <button
          type="button"
          data-testid={stopTestId}
          onClick={onStop}
          className="flex items-center gap-2 rounded-lg bg-red-500 px-4 py-2 text-[11px] font-medium text-white hover:bg-red-600"
        >
          <Square className="h-4 w-4" />
          {stopLabel}
        </button>
      )}
    </div>
  );
}
