import { t } from '../frame/i18n.js';

const TIP_KEYS = ['tip1', 'tip2', 'tip3', 'tip4', 'tip5', 'tip6'].map((tip) => `optimizer.${tip}`);

export function Tips() {
  return (
    <section className="rounded-[0.75rem] bg-linear-to-r from-blue-50 to-purple-50 p-5 dark:from-blue-950/40 dark:to-purple-950/40">
      <h3 className="type-heading mb-3">{t('optimizer.optimizationTips')}</h3>
      <ul className="type-body space-y-2 text-slate-700 dark:text-slate-300">
        {TIP_KEYS.map((key) => (
          <li key={key} className="flex gap-2">
            <span className="text-blue-500">✓</span>
            {t(key)}
          </li>
        ))}
      </ul>
    </section>
  );
}
