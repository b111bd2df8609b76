import { LINKS, MAKER, VERSION } from '../frame/links.js';
import { t } from '../frame/i18n.js';

function InfoRow({ label, children }) {
  return (
    <div className="flex items-center justify-between border-b border-slate-200 py-3 dark:border-slate-800">
      <span className="type-body text-slate-700 dark:text-slate-300">{label}</span>
      {children}
    </div>
  );
}

const linkClass = 'type-body font-medium text-blue-700 underline dark:text-blue-300';

export function AboutTab() {
  return (
    <section className="card p-5">
      <h3 className="type-subheading mb-2">{t('settings.about')}</h3>
      <InfoRow label="Version">
        <span
          className="rounded bg-slate-100 px-2 py-0.5 font-mono text-xs dark:bg-slate-800"
          data-testid="about-version"
        >
          {VERSION}
        </span>
      </InfoRow>
      <InfoRow label={t('settings.licence')}>
        <span className="type-body font-medium" data-testid="about-licence">
          {t('settings.licenceText')}
        </span>
      </InfoRow>
      <InfoRow label={t('settings.developer')}>
        <span className="type-body font-medium">{MAKER}</span>
      </InfoRow>
      <p className="type-body mt-4 text-slate-600 dark:text-slate-400">{t('settings.aboutText')}</p>
      <InfoRow label="README">
        <a
          className={`${linkClass} break-all`}
          href={LINKS.readme}
          target="_blank"
          rel="noopener noreferrer"
          data-testid="about-readme"
        >
          {LINKS.readme}
        </a>
      </InfoRow>
    </section>
  );
}
