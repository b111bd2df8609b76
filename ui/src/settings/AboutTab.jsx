import { LICENCE, LINKS, MAKER, VERSION } from '../shell/links.js';

function InfoRow({ label, children }) {
  return (
    <div className="flex items-center justify-between border-b border-slate-200 py-3 dark:border-slate-800">
      <span className="type-body text-slate-600 dark:text-slate-400">{label}</span>
      {children}
    </div>
  );
}

const linkClass = 'type-body font-medium text-blue-500 hover:underline';

export function AboutTab() {
  return (
    <section className="card p-5">
      <h3 className="type-subheading mb-2">À propos de Brivantor</h3>
      <InfoRow label="Version">
        <span
          className="rounded bg-slate-100 px-2 py-0.5 font-mono text-[11px] dark:bg-slate-800"
          data-testid="about-version"
        >
          {VERSION}
        </span>
      </InfoRow>
      <InfoRow label="Licence">
        <span className="type-body font-medium" data-testid="about-licence">
          {LICENCE}
        </span>
      </InfoRow>
      <InfoRow label="Développeur">
        <span className="type-body font-medium">{MAKER}</span>
      </InfoRow>
      <p className="type-body mt-4 text-slate-600 dark:text-slate-400">
        Brivantor est un nettoyeur système rapide et sécurisé qui vous aide à libérer de l'espace disque et à optimiser
        les performances de votre ordinateur. Conçu avec amour et expertise.
      </p>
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
