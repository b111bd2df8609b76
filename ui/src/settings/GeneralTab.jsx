import { Settings as Gear, ScanSearch } from 'lucide-react';
import { currentLanguage, t } from '../frame/i18n.js';
import { AutoScan } from './AutoScan.jsx';

const THEMES = [
  { value: 'light', labelKey: 'settings.light' },
  { value: 'dark', labelKey: 'settings.dark' },
  { value: 'auto', labelKey: 'settings.auto' },
];

const LANGUAGES = [
  // Each language is named in its own words, whatever the language shown.
  { value: 'en', label: 'English', lang: 'en' },
  { value: 'fr', label: 'Français', lang: 'fr' },
];

const fieldClass =
  'type-body w-48 rounded-lg border border-slate-300 bg-white px-3 py-2 dark:border-slate-700 dark:bg-slate-800';

function Row({ label, htmlFor, children }) {
  return (
    <div className="flex items-center justify-between gap-4 py-2">
      <label htmlFor={htmlFor} className="type-body font-medium">
        {label}
      </label>
      {children}
    </div>
  );
}

function Choice({ id, testId, value, options, onChange }) {
  // A record without the field shows the list at its first option until it is changed.
  return (
    <select
      id={id}
      data-testid={testId}
      className={fieldClass}
      value={value ?? ''}
      onChange={(e) => onChange(e.target.value)}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value} lang={option.lang}>
          {option.label ?? t(option.labelKey)}
        </option>
      ))}
    </select>
  );
}

function Check({ id, testId, label, checked, onChange }) {
  return (
    <label htmlFor={id} className="type-body flex cursor-pointer items-center gap-3 py-2">
      <input
        id={id}
        type="checkbox"
        data-testid={testId}
        className="h-4 w-4 accent-blue-600"
        checked={checked === true}
        onChange={(e) => onChange(e.target.checked)}
      />
      {label}
    </label>
  );
}

export function GeneralTab({ settings, change, schedules }) {
  return (
    <div className="space-y-4">
      <section className="card p-5">
        <h3 className="type-subheading mb-3 flex items-center gap-2">
          <Gear className="h-5 w-5 text-blue-600 dark:text-blue-400" />
          {t('settings.general')}
        </h3>
        <Row label={t('settings.theme')} htmlFor="settings-theme">
          <Choice
            id="settings-theme"
            testId="settings-theme"
            value={settings.theme}
            options={THEMES}
            onChange={(v) => change('theme', v)}
          />
        </Row>
        <Row label={t('settings.language')} htmlFor="settings-language">
          {/* The language the page speaks, whatever an older record holds: choosing the other one
              is then always a change. */}
          <Choice
            id="settings-language"
            testId="settings-language"
            value={currentLanguage()}
            options={LANGUAGES}
            onChange={(v) => change('language', v)}
          />
        </Row>
      </section>
      <section className="card p-5">
        <h3 className="type-subheading mb-3 flex items-center gap-2">
          <ScanSearch className="h-5 w-5 text-blue-600 dark:text-blue-400" />
          {t('settings.scanning')}
        </h3>
        <AutoScan settings={settings} change={change} schedules={schedules} />
        <Check
          id="settings-safe-mode"
          testId="settings-safe-mode"
          label={t('settings.safeMode')}
          checked={settings.safeMode}
          onChange={(v) => change('safeMode', v)}
        />
      </section>
    </div>
  );
}
