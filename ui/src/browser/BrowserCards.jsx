import { useId } from 'react';
import { Globe } from 'lucide-react';
import { formatBytes } from '../frame/formatBytes.js';
import { formatNumber, t } from '../frame/i18n.js';
import { isTicked, tickable } from '../cleaner/cleaners.js';
import { ApplicationStatus } from '../cleaner/ApplicationStatus.jsx';
import { tileGradient } from './browserFiles.js';

function BrowserCard({ browser, figure, ticked, onToggle, onOpen, index }) {
  const id = useId();
  const canTick = tickable(browser);
  return (
    <div
      data-testid={`browser-card-${browser.id}`}
      style={{ animationDelay: `${index * 0.1}s` }}
      className="card rise-in flex w-full items-center gap-4 p-4"
    >
      <input
        id={id}
        type="checkbox"
        className="h-4 w-4 shrink-0 accent-blue-600 disabled:cursor-not-allowed"
        data-testid={`browser-check-${browser.id}`}
        checked={ticked}
        disabled={!canTick}
        aria-describedby={canTick ? undefined : `${id}-why`}
        onChange={() => onToggle(browser.id)}
      />
      <span
        className={
          'flex h-12 w-12 shrink-0 items-center justify-center rounded-lg bg-linear-to-br text-white ' +
          tileGradient(browser.id)
        }
      >
        <Globe className="h-6 w-6" aria-hidden="true" />
      </span>
      <div className="min-w-0 flex-1">
        <label htmlFor={id} className={'type-subheading block truncate ' + (canTick ? 'cursor-pointer' : '')}>
          {browser.label}
        </label>
        <span className="type-caption block text-slate-600 dark:text-slate-400">
          {browser.rows.map((row) => row.label).join(', ')}
        </span>
        <ApplicationStatus app={browser} id={`${id}-why`} />
      </div>
      <span className="shrink-0 text-right">
        <span className="type-subheading block" data-testid={`browser-size-${browser.id}`}>
          {formatBytes(figure.bytes)}
        </span>
        <span
          className="type-caption block text-slate-600 dark:text-slate-400"
          data-testid={`browser-files-${browser.id}`}
        >
          {formatNumber(figure.files)} {t('cleaner.files')}
        </span>
      </span>
      <button
        type="button"
        data-testid={`browser-details-${browser.id}`}
        aria-label={`${t('cleaner.details')} ${browser.label}`}
        onClick={() => onOpen(browser.id)}
        className="type-caption shrink-0 rounded-md bg-blue-700 px-2 py-1 font-medium text-white hover:bg-blue-800"
      >
        {t('cleaner.details')}
      </button>
    </div>
  );
}

// One card per browser found, with its tick; the figures are the screen's, so they add up to the
// total above.
export function BrowserCards({ browsers, shown, selection, onToggle, onOpen }) {
  return (
    <div className="space-y-3">
      <h3 className="type-subheading">{t('browser.browsersFound')}</h3>
      {browsers.map((browser, index) => (
        <BrowserCard
          key={browser.id}
          index={index}
          browser={browser}
          figure={shown.shown.get(browser.id)}
          ticked={isTicked(selection, browser)}
          onToggle={onToggle}
          onOpen={onOpen}
        />
      ))}
    </div>
  );
}
