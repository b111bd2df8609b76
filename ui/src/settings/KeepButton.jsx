import { useState } from 'react';
import { Lock } from 'lucide-react';
import { errorText } from '../frame/bridge.js';
import { t } from '../frame/i18n.js';
import { keepPath } from './keepList.js';

// "Always keep" on one row of a list of files: the path joins the keep list, and the row says so.
// `kept` says it already did (a row drawn again); `onKept` tells the screen, whose figures then
// leave the path out.
export function KeepButton({ path, testId, kept = false, onKept }) {
  const [state, setState] = useState(kept ? 'kept' : 'idle');
  const [error, setError] = useState('');
  const keep = async () => {
    setState('busy');
    try {
      await keepPath(path);
      setState('kept');
      onKept?.(path);
    } catch (failure) {
      setError(errorText(failure));
      setState('idle');
    }
  };
  return (
    <button
      type="button"
      data-testid={testId}
      title={error || t('keep.keepHint')}
      aria-label={`${state === 'kept' ? t('keep.kept') : t('keep.alwaysKeep')} ${path}`}
      disabled={state !== 'idle'}
      onClick={keep}
      className="type-caption inline-flex shrink-0 items-center gap-1 rounded-md border border-slate-300 px-2 py-1 text-slate-700 hover:bg-slate-100 disabled:opacity-60 dark:border-slate-700 dark:text-slate-300 dark:hover:bg-slate-800"
    >
      <Lock className="h-3 w-3" />
      {state === 'kept' ? t('keep.kept') : t('keep.alwaysKeep')}
    </button>
  );
}
