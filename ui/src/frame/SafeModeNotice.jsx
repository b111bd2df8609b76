import { useEffect, useState } from 'react';
import { ShieldCheck, ShieldOff, X } from 'lucide-react';
import { t } from './i18n.js';
import { SAFE_MODE_CHANGED, turnOnSafeMode } from './settings.js';

// A question that turned safe mode off says so where every screen shows it, with the way back; it
// stays until closed, whatever screen comes next.
export function SafeModeNotice() {
  const [shown, setShown] = useState(null); // null, 'off' or 'on'
  useEffect(() => {
    const changed = (event) => setShown(event.detail?.safeMode ? 'on' : 'off');
    window.addEventListener(SAFE_MODE_CHANGED, changed);
    return () => window.removeEventListener(SAFE_MODE_CHANGED, changed);
  }, []);
  if (shown === null) return null;
  const off = shown === 'off';
  const Icon = off ? ShieldOff : ShieldCheck;
  return (
    <div
      role="status"
      data-testid="safe-mode-notice"
      className="type-body mx-6 mt-4 flex flex-wrap items-center gap-2 rounded-lg border border-amber-300 bg-amber-50 px-4 py-2 text-amber-900 dark:border-amber-800 dark:bg-amber-950/60 dark:text-amber-100"
    >
      <Icon className="h-4 w-4 shrink-0" />
      <span>{off ? t('confirm.safeModeTurnedOff') : t('confirm.safeModeBackOn')}</span>
      {off && (
        <>
          <span>{t('confirm.safeModeWayBack')}</span>
          <button
            type="button"
            data-testid="safe-mode-back-on"
            onClick={turnOnSafeMode}
            className="rounded-lg bg-amber-700 px-3 py-1 font-medium text-white hover:bg-amber-800"
          >
            {t('confirm.turnSafeModeBackOn')}
          </button>
        </>
      )}
      <button
        type="button"
        aria-label={t('confirm.close')}
        data-testid="safe-mode-notice-close"
        onClick={() => setShown(null)}
        className="ml-auto rounded p-1 hover:bg-amber-100 dark:hover:bg-amber-900"
      >
        <X className="h-4 w-4" />
      </button>
    </div>
  );
}
