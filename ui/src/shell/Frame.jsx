import { Suspense, useCallback, useEffect, useLayoutEffect, useState } from 'react';
import { Sidebar } from './Sidebar.jsx';
import { START_SECTION, isSection, sectionTitle } from './sections.js';
import { THEME_CHANGED, lookAfterChange, lookAtStart } from './look.js';
import { LazyMotion, domAnimation, fadeIn, motion } from './motion.js';

// screens: section id -> screen component. A screen gets the navigate action as onNavigate.
export function Frame({ screens }) {
  const [section, setSection] = useState(START_SECTION);
  const [dark, setDark] = useState(lookAtStart);

  useLayoutEffect(() => {
    document.documentElement.classList.toggle('dark', dark);
  }, [dark]);

  useEffect(() => {
    const onThemeChanged = () => {
      const next = lookAfterChange();
      if (next !== null) setDark(next);
    };
    window.addEventListener(THEME_CHANGED, onThemeChanged);
    return () => window.removeEventListener(THEME_CHANGED, onThemeChanged);
  }, []);

  const navigate = useCallback((id) => {
    if (isSection(id)) setSection(id);
  }, []);

  const Screen = screens[section];
  return (
    <LazyMotion features={domAnimation}>
      <div
        data-testid="frame"
        className={
          (dark ? 'dark ' : '') +
          'flex h-screen overflow-hidden bg-slate-50 text-slate-900 dark:bg-[rgb(2_6_23)] dark:text-slate-100'
        }
      >
        <Sidebar current={section} onSelect={navigate} />
        <div className="flex min-w-0 flex-1 flex-col">
          <header className="flex h-14 shrink-0 items-center border-b border-slate-200 bg-white/80 px-6 dark:border-slate-800 dark:bg-slate-900/80">
            <h1 className="type-heading" data-testid="header-title">
              {sectionTitle(section)}
            </h1>
          </header>
          <main className="flex-1 overflow-y-auto">
            {/* The key makes a section change destroy the old screen with all its state. */}
            <motion.div key={section} {...fadeIn} className="mx-auto max-w-7xl p-6">
              <Suspense fallback={null}>{Screen && <Screen onNavigate={navigate} />}</Suspense>
            </motion.div>
          </main>
        </div>
      </div>
    </LazyMotion>
  );
}
