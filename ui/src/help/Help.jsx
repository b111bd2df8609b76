import { CircleHelp, ExternalLink, LifeBuoy, Mail } from 'lucide-react';
import { t } from '../frame/i18n.js';
import { LINKS } from '../frame/links.js';
import { motion, riseIn } from '../frame/motion.js';
import { TIPS, TOPICS } from './topics.js';

function Topic({ topic, index }) {
  const { Icon } = topic;
  return (
    <motion.section {...riseIn(index)} className="card p-5">
      <div className="mb-4 flex items-center gap-3">
        <span className="flex h-10 w-10 items-center justify-center rounded-lg bg-linear-to-br from-blue-500 to-purple-500 text-white">
          <Icon className="h-5 w-5" />
        </span>
        <h3 className="type-subheading">{t(topic.titleKey)}</h3>
      </div>
      <div className="space-y-4">
        {topic.questions.map((question) => (
          <div key={question} className="border-l-4 border-blue-500 pl-3">
            <p className="type-body font-medium">{t(`help.${question}`)}</p>
            <p className="type-caption mt-1 text-slate-600 dark:text-slate-400">{t(`help.${question}Answer`)}</p>
          </div>
        ))}
      </div>
    </motion.section>
  );
}

export function Help() {
  return (
    <div className="space-y-6">
      <div className="flex items-center gap-3">
        <CircleHelp className="h-8 w-8 text-blue-500" />
        <div>
          <h2 className="type-heading">{t('help.title')}</h2>
          <p className="type-body mt-1 text-slate-600 dark:text-slate-400">{t('help.subtitle')}</p>
        </div>
      </div>
      <div className="space-y-4">
        {TOPICS.map((topic, index) => (
          <Topic key={topic.titleKey} topic={topic} index={index} />
        ))}
      </div>
      <div>
        <h3 className="type-subheading mb-3">{t('help.needMoreHelp')}</h3>
        <motion.a
          initial={{ opacity: 0, y: 20 }}
          animate={{ opacity: 1, y: 0 }}
          transition={{ duration: 0.3, delay: 0.3 }}
          href={LINKS.contact}
          className="card group flex items-center gap-4 p-5 transition-colors hover:border-blue-400"
        >
          <span className="flex h-10 w-10 items-center justify-center rounded-lg bg-linear-to-br from-blue-500 to-purple-500 text-white">
            <Mail className="h-5 w-5" />
          </span>
          <span className="flex-1">
            <span className="type-subheading block">{t('help.support')}</span>
            <span className="type-caption block text-slate-600 dark:text-slate-400">{t('help.supportDesc')}</span>
          </span>
          <ExternalLink className="h-5 w-5 text-slate-400 group-hover:text-blue-500" />
        </motion.a>
      </div>
      <motion.section
        initial={{ opacity: 0, y: 20 }}
        animate={{ opacity: 1, y: 0 }}
        transition={{ duration: 0.3, delay: 0.6 }}
        className="rounded-[0.75rem] bg-linear-to-r from-blue-700 to-purple-700 p-5 text-white shadow-[0_10px_30px_rgba(0,0,0,0.1)]"
      >
        <h3 className="type-subheading mb-3 flex items-center gap-2">
          <LifeBuoy className="h-5 w-5" />
          {t('help.quickTips')}
        </h3>
        <ul className="type-body space-y-1">
          {TIPS.map((tip) => (
            <li key={tip}>• {t(tip)}</li>
          ))}
        </ul>
      </motion.section>
    </div>
  );
}
