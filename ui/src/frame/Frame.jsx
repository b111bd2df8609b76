import { Suspense, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Sidebar } from './Sidebar.jsx';
import { SafeModeNotice } from './SafeModeNotice.jsx';
import { THEME_CHANGED, lookAfterChange, lookAtStart } from './look.js';
import { currentLanguage } from './i18n.js';
import { useHeadingFocus } from './headingFocus.js';

// The header shows the id itself, capitalised and never translated.
export function sectionTitle(id) {
  return id.charAt(0).toUpperCase() + id.slice(1);
}

// screens: the registry ({ id, group, labelKey, Icon, Screen }, in sidebar order). A screen gets
// the navigate action as onNavigate.
export function Frame({ screens, start = 'dashboard' }) {
  const [section, setSection] = useState(start);
  const [dark, setDark] = useState(lookAtStart);

  useLayoutEffect(() => {
    document.documentElement.classList.toggle('dark', dark);
  }, [dark]);

  // Read by assistive technology and by the engine's hyphenation; a language change reloads.
  useLayoutEffect(() => {
    document.documentElement.lang = currentLanguage();
  }, []);

  useEffect(() => {
    const onThemeChanged = () => {
      const next = lookAfterChange();
      if (next !== null) setDark(next);
    };
    window.addEventListener(THEME_CHANGED, onThemeChanged);
    return () => window.removeEventListener(THEME_CHANGED, onThemeChanged);
  }, []);

  const navigate = useCallback(
    (id) => {
      if (screens.some((screen) => screen.id === id)) setSection(id);
    },
    [screens],
  );

  // The first screen appears with the window, its content readable from the first frame; only a
  // change of section fades the next screen in.
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
  }, []);

  // The focus follows the person to the screen they chose.
  const content = useRef(null);
  useHeadingFocus(content, section);

  const Screen = screens.find((screen) => screen.id === section)?.Screen;
  return (
    <div
      data-testid="frame"
      className={
        (dark ? 'dark ' : '') +
        'flex h-screen overflow-hidden bg-slate-50 text-slate-900 dark:bg-[rgb(2_6_23)] dark:text-slate-100'
      }
    >
      <Sidebar sections={screens} current={section} onSelect={navigate} />
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-14 shrink-0 items-center border-b border-slate-200 bg-white/80 px-6 dark:border-slate-800 dark:bg-slate-900/80">
          <h1 className="type-heading" data-testid="header-title">
            {sectionTitle(section)}
          </h1>
        </header>
        <SafeModeNotice />
        {/* Focusable, so the keyboard can scroll a long screen. */}
        <main ref={content} className="flex-1 overflow-y-auto" tabIndex={-1}>
          {/* The key makes a section change destroy the old screen with all its state; with the
              system's "reduce motion" on, the next screen appears without fading. */}
          <div key={section} className={'mx-auto max-w-7xl p-6' + (mounted.current ? ' fade-in' : '')}>
            <Suspense fallback={null}>{Screen && <Screen onNavigate={navigate} />}</Suspense>
          </div>
        </main>
      </div>
    </div>
  );
}
