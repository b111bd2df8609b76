import { Broom, TriangleAlert } from 'lucide-react';
import { formatBytes } from '../shell/formatBytes.js';
import { Overlay } from '../shell/Overlay.jsx';
import { browserTotals } from './browserFiles.js';

const SCALE_IN = {
  initial: { opacity: 0, scale: 0.9 },
  animate: { opacity: 1, scale: 1 },
  transition: { duration: 0.2 },
};

const REMOVED = [
  'Le cache des navigateurs',
  'Les cookies et données de session',
  "L'historique de navigation",
  'Les fichiers temporaires',
];

export function Confirmation({ categories, onCancel, onConfirm }) {
  const totals = browserTotals(categories);
  return (
    <Overlay onClose={onCancel} className="max-w-md" testId="browser-confirmation" panelMotion={SCALE_IN}>
      <div className="mb-4 flex items-center gap-3">
        <span className="flex h-12 w-12 items-center justify-center rounded-full bg-orange-100 dark:bg-orange-950">
          <TriangleAlert className="h-6 w-6 text-orange-500" />
        </span>
        <h3 className="type-heading">Avertissement</h3>
      </div>
      <div className="type-body space-y-3 text-slate-700 dark:text-slate-300">
        <p data-testid="browser-confirmation-sentence">
          Vous êtes sur le point de nettoyer <strong>{totals.files} fichiers</strong> ({formatBytes(totals.bytes)}) des
          navigateurs.
        </p>
        <p>Cette action supprimera :</p>
        <ul className="list-disc space-y-1 pl-5">
          {REMOVED.map((line) => (
            <li key={line}>{line}</li>
          ))}
        </ul>
        <p className="text-orange-600 dark:text-orange-400">
          ⚠️ Cette action est irréversible. Vous serez déconnecté de vos sites web.
        </p>
      </div>
      <div className="mt-6 flex justify-end gap-3">
        <button
          type="button"
          data-testid="browser-cancel"
          onClick={onCancel}
          className="type-body rounded-lg bg-slate-200 px-4 py-2 font-medium text-slate-700 hover:bg-slate-300 dark:bg-slate-800 dark:text-slate-200 dark:hover:bg-slate-700"
        >
          Annuler
        </button>
        <button
          type="button"
          data-testid="browser-confirm"
          onClick={onConfirm}
          className="type-body flex items-center gap-2 rounded-lg bg-linear-to-r from-red-500 to-orange-500 px-4 py-2 font-medium text-white hover:brightness-110"
        >
          <Broom className="h-4 w-4" />
          Confirmer
        </button>
      </div>
    </Overlay>
  );
}
