import { t } from './i18n.js';

export function ScreenTitle({ titleKey, subtitleKey, Icon }) {
  return (
    <div>
      <h2 className="type-heading flex items-center gap-2">
        {Icon && <Icon className="h-5 w-5 text-blue-500" />}
        {t(titleKey)}
      </h2>
      <p className="type-body mt-1 text-slate-600 dark:text-slate-400">{t(subtitleKey)}</p>
    </div>
  );
}
