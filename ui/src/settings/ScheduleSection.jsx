import { useState } from 'react';
import { CalendarClock, Trash2 } from 'lucide-react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { ErrorBanner } from '../frame/ErrorBanner.jsx';
import { t, tCount } from '../frame/i18n.js';
import { scheduleHours } from './autoScanSchedule.js';
import { useCategoryRows } from '../cleaner/useCategoryRows.js';
import { categoryLabel } from '../cleaner/categories.js';

const fieldClass =
  'type-body rounded-lg border border-slate-300 bg-white px-3 py-2 dark:border-slate-700 dark:bg-slate-800';
const PERIODS = ['daily', 'weekly', 'monthly'];
const SCAN_TARGETS = ['quick', 'full', 'path'];

// What a schedule works on, as the person reads it: the scan's kind, the categories' names, a
// folder's path as it is.
function targetsText(row, categoryRows) {
  return row.targets
    .map((target) => {
      if (row.work === 'clean') return categoryLabel(target, categoryRows);
      return target === 'quick' || target === 'full' ? t(`schedule.${target}`) : target;
    })
    .join(', ');
}

function Select({ testId, label, value, options, onChange }) {
  return (
    <select
      data-testid={testId}
      aria-label={label}
      className={fieldClass}
      value={value}
      onChange={(e) => onChange(e.target.value)}
    >
      {options.map(([key, text]) => (
        <option key={key} value={key}>
          {text}
        </option>
      ))}
    </select>
  );
}

function periodText(row) {
  const hours = scheduleHours(row);
  return hours ? tCount('schedule.everyHours', hours) : t(`schedule.${row.period}`);
}

// Scheduled runs are systemd user timers written by the core; this lists them (as `schedules`
// holds them) and adds or removes one. A run is the same command line a person types.
export function ScheduleSection({ schedules: listed }) {
  const schedules = listed.rows ?? [];
  const [error, setError] = useState('');
  const [note, setNote] = useState('');
  const [work, setWork] = useState('scan');
  const [target, setTarget] = useState('quick');
  const [path, setPath] = useState('');
  const [categories, setCategories] = useState(['temp']);
  const [period, setPeriod] = useState('weekly');
  const rows = useCategoryRows();

  const refresh = listed.refresh;

  const add = () => {
    const targets = work === 'clean' ? categories : [target === 'path' ? path.trim() : target];
    setError('');
    setNote('');
    invoke(COMMANDS.addSchedule, { work, targets, period }).then((added) => {
      setNote(added.note ?? '');
      refresh();
    }, setError);
  };
  const remove = (name) => invoke(COMMANDS.removeSchedule, { name }).then(refresh, setError);
  const toggle = (key) => setCategories((old) => (old.includes(key) ? old.filter((c) => c !== key) : [...old, key]));

  return (
    <section className="card mt-4 space-y-3 p-5" data-testid="schedule-section">
      <h3 className="type-subheading flex items-center gap-2">
        <CalendarClock className="h-5 w-5 text-blue-600 dark:text-blue-400" />
        {t('schedule.title')}
      </h3>
      {schedules.length === 0 ? (
        <p className="type-body text-slate-500 dark:text-slate-400">{t('schedule.none')}</p>
      ) : (
        <ul className="space-y-1" data-testid="schedule-list">
          {schedules.map((row) => (
            <li key={row.name} className="type-body flex items-center gap-3">
              <span className="flex-1">
                {t(`schedule.${row.work}`)} · {targetsText(row, rows)} · {periodText(row)}
                <span className="type-caption ml-2 text-slate-500 dark:text-slate-400">
                  {row.enabled ? t('schedule.active') : t('schedule.inactive')}
                </span>
              </span>
              <button
                type="button"
                aria-label={`${t('schedule.remove')} : ${t(`schedule.${row.work}`)} · ${targetsText(row, rows)} · ${periodText(row)}`}
                title={t('schedule.remove')}
                onClick={() => remove(row.name)}
              >
                <Trash2 className="h-4 w-4" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="flex flex-wrap items-center gap-2">
        <Select
          testId="schedule-work"
          label={t('schedule.work')}
          value={work}
          options={['scan', 'clean'].map((k) => [k, t(`schedule.${k}`)])}
          onChange={setWork}
        />
        {work === 'scan' ? (
          <Select
            testId="schedule-target"
            label={t('schedule.target')}
            value={target}
            options={SCAN_TARGETS.map((k) => [k, t(`schedule.${k}`)])}
            onChange={setTarget}
          />
        ) : (
          rows.map(({ category: key }) => (
            <label key={key} className="type-body flex items-center gap-1">
              <input
                type="checkbox"
                className="accent-blue-600"
                checked={categories.includes(key)}
                onChange={() => toggle(key)}
              />
              {categoryLabel(key, rows)}
            </label>
          ))
        )}
        {work === 'scan' && target === 'path' && (
          <input
            data-testid="schedule-path"
            aria-label={t('schedule.path')}
            className={fieldClass}
            placeholder="/"
            value={path}
            onChange={(e) => setPath(e.target.value)}
          />
        )}
        <Select
          testId="schedule-period"
          label={t('schedule.period')}
          value={period}
          options={PERIODS.map((k) => [k, t(`schedule.${k}`)])}
          onChange={setPeriod}
        />
        <button type="button" className="btn-primary" data-testid="schedule-add" onClick={add}>
          {t('schedule.add')}
        </button>
      </div>
      {note && <p className="type-caption text-amber-700 dark:text-amber-300">{note}</p>}
      <ErrorBanner text={error || listed.error} testId="schedule-error" />
    </section>
  );
}
