import { Shield } from 'lucide-react';
import { writeItem } from '../frame/storage.js';
import { AUTO_SCAN_FLAG } from '../frame/settings.js';
import { t } from '../frame/i18n.js';

export function ScanBanner({ onNavigate }) {
  const start = () => {
    writeItem(AUTO_SCAN_FLAG, 'true', 'session');
    onNavigate('malware');
  };
  return (
    <div className="flex justify-center">
      <button
        type="button"
        data-testid="scan-banner"
        onClick={start}
        className="flex w-full transition-transform hover:scale-[1.02] active:scale-[0.98] motion-reduce:transition-none max-w-[28rem] items-center gap-4 rounded-[0.75rem] bg-linear-to-r from-red-700 to-orange-700 px-5 py-4 text-left text-white shadow-[0_10px_30px_rgba(0,0,0,0.1)]"
      >
        <span className="flex h-12 w-12 shrink-0 items-center justify-center rounded-full bg-white/20">
          <Shield className="h-6 w-6" />
        </span>
        <span>
          <span className="type-subheading block font-bold">{t('dashboard.scanNow')}</span>
          <span className="type-body block text-white">{t('dashboard.scanThreats')}</span>
        </span>
      </button>
    </div>
  );
}
