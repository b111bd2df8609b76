import { Overlay } from '../shell/Overlay.jsx';
import { killQuestion } from './optimizerRules.js';

// Asked in the page rather than through the web view's own dialog, which would block the page's
// timers and cannot be driven by the end-to-end tests.
export function KillConfirmation({ hog, onCancel, onConfirm }) {
  return (
    <Overlay onClose={onCancel} className="max-w-md" testId="optimizer-kill-confirmation">
      <p className="type-body text-slate-700 dark:text-slate-300" data-testid="optimizer-kill-question">
        {killQuestion(hog)}
      </p>
      <div className="mt-6 flex justify-end gap-3">
        <button
          type="button"
          data-testid="optimizer-kill-cancel"
          onClick={onCancel}
          className="type-body rounded-lg bg-slate-200 px-4 py-2 font-medium text-slate-700 hover:bg-slate-300 dark:bg-slate-800 dark:text-slate-200 dark:hover:bg-slate-700"
        >
          Cancel
        </button>
        <button
          type="button"
          data-testid="optimizer-kill-confirm"
          onClick={onConfirm}
          className="type-body rounded-lg bg-red-500 px-4 py-2 font-medium text-white hover:bg-red-600"
        >
          OK
        </button>
      </div>
    </Overlay>
  );
}
