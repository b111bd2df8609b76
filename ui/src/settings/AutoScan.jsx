import { useRef, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { t, tCount } from '../frame/i18n.js';
import { parseInterval } from './useSettings.js';
import { QUICK_SCAN_SCHEDULE, scheduleHours, validInterval } from './autoScanSchedule.js';

const fieldClass =
  'type-body w-48 rounded-lg border border-slate-300 bg-white px-3 py-2 dark:border-slate-700 dark:bg-slate-800';

// Automatic scanning is the quick scan's schedule: the switch writes or removes it, the interval
// is its period. What the switch shows is the schedule the core lists, not a stored wish.
export function AutoScan({ settings, change, schedules }) {
  const [error, setError] = useState('');
  const [wanted, setWanted] = useState(null);
  const queue = useRef(Promise.resolve());
  const quick = schedules.rows?.find((row) => row.name === QUICK_SCAN_SCHEDULE);
  const on = wanted ?? (schedules.rows ? Boolean(quick) : settings.autoScan === true);
  const scheduled = quick ? scheduleHours(quick) : null;

  // One write at a time, in the order asked, so the last interval typed is the one scheduled.
  const write = (call) => {
    setError('');
    queue.current = queue.current
      .then(call)
      .catch((failure) => setError(errorText(failure)))
      .then(() => schedules.refresh())
      .then(() => setWanted(null));
  };
  const schedule = (hours) =>
    write(() => invoke(COMMANDS.addSchedule, { work: 'scan', targets: ['quick'], period: 'hours', hours }));

  const toggle = (value) => {
    change('autoScan', value);
    setWanted(value);
    if (value) {
      schedule(validInterval(settings.scanInterval) ? settings.scanInterval : 24);
    } else {
      write(async () => {
        const rows = await invoke(COMMANDS.listSchedules);
        if (rows.some((row) => row.name === QUICK_SCAN_SCHEDULE))
          await invoke(COMMANDS.removeSchedule, { name: QUICK_SCAN_SCHEDULE });
      });
    }
  };
  const retime = (value) => {
    change('scanInterval', value);
    if (on && validInterval(value)) schedule(value);
  };

  return (
    <>
      <label htmlFor="settings-auto-scan" className="type-body flex cursor-pointer items-center gap-3 py-2">
        <input
          id="settings-auto-scan"
          type="checkbox"
          data-testid="settings-auto-scan"
          className="h-4 w-4 accent-blue-600"
          checked={on}
          onChange={(e) => toggle(e.target.checked)}
        />
        {t('settings.autoScan')}
      </label>
      {on && (
        <div className="flex items-center justify-between gap-4 py-2">
          <label htmlFor="settings-scan-interval" className="type-body font-medium">
            {t('settings.scanInterval')}
          </label>
          <input
            id="settings-scan-interval"
            data-testid="settings-scan-interval"
            type="number"
            min="1"
            max="168"
            className={fieldClass}
            value={settings.scanInterval ?? ''}
            onChange={(e) => retime(parseInterval(e.target.value))}
          />
        </div>
      )}
      {on && quick && (
        <p className="type-caption text-slate-600 dark:text-slate-400" data-testid="settings-auto-scan-state">
          {t('settings.autoScanScheduled', {
            every: scheduled ? tCount('schedule.everyHours', scheduled) : t(`schedule.${quick.period}`),
          })}
        </p>
      )}
      <ErrorBanner text={error} testId="settings-auto-scan-error" />
    </>
  );
}
