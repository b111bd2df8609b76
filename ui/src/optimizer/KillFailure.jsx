import { CircleX } from 'lucide-react';
import { Overlay } from '../shell/Overlay.jsx';

// The kill failure is an alert the user closes, drawn in the page like the confirmation.
export function KillFailure({ text, onClose }) {
  return (
    <Overlay onClose={onClose} className="max-w-md" testId="optimizer-kill-error">
      <p role="alert" className="type-body flex items-center gap-3 text-red-700 dark:text-red-300">
        <CircleX className="h-5 w-5 shrink-0" />
        <span data-testid="optimizer-kill-error-text">{text}</span>
      </p>
      <div className="mt-6 flex justify-end">
        <button type="button" data-testid="optimizer-kill-error-close" onClick={onClose} className="btn-primary">
          OK
        </button>
      </div>
    </Overlay>
  );
}
