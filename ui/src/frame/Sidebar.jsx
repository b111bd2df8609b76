import { t } from './i18n.js';

function SectionButton({ section, current, onSelect }) {
  const active = section.id === current;
  const { Icon } = section;
  return (
    <button
      type="button"
      data-testid={`nav-${section.id}`}
      aria-current={active ? 'page' : undefined}
      onClick={() => onSelect(section.id)}
      className={
        'flex w-full items-center gap-3 rounded-lg px-3 py-2.5 text-left text-[13px] font-medium transition-colors ' +
        (active
          ? 'bg-linear-to-r from-blue-700 to-purple-700 text-white shadow-lg shadow-blue-500/25'
          : 'text-slate-700 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800')
      }
    >
      <Icon className="h-5 w-5 shrink-0" />
      <span className="truncate">{t(section.labelKey)}</span>
    </button>
  );
}

function SectionGroup({ sections, group, current, onSelect }) {
  return (
    <div className="space-y-1 px-3">
      {sections
        .filter((section) => section.group === group)
        .map((section) => (
          <SectionButton key={section.id} section={section} current={current} onSelect={onSelect} />
        ))}
    </div>
  );
}

export function Sidebar({ sections, current, onSelect }) {
  return (
    <aside
      aria-label="Brivantor"
      className="flex h-full w-64 shrink-0 flex-col border-r border-slate-200 bg-white dark:border-slate-800 dark:bg-slate-900"
    >
      <div className="flex flex-col items-center gap-2 px-4 py-6">
        <div className="flex h-20 w-20 items-center justify-center rounded-2xl bg-linear-to-br from-blue-400 to-blue-700 shadow-lg">
          <img src="/icon.png" alt="" className="h-16 w-16" />
        </div>
        <div className="bg-linear-to-r from-blue-500 to-purple-500 bg-clip-text text-xl font-bold text-transparent">
          Brivantor
        </div>
        <div className="type-caption text-slate-600 dark:text-slate-400">{t('sidebar.subtitle')}</div>
      </div>
      <SectionGroup sections={sections} group="main" current={current} onSelect={onSelect} />
      <div className="flex-1" />
      <hr className="mx-3 border-slate-200 dark:border-slate-800" />
      <div className="py-3">
        <SectionGroup sections={sections} group="foot" current={current} onSelect={onSelect} />
      </div>
    </aside>
  );
}
