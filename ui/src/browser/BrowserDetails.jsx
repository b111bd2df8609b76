import { useMemo } from 'react';
import { FileList } from '../shell/FileList.jsx';
import { Overlay } from '../shell/Overlay.jsx';
import { browserFilesOf } from './browserFiles.js';

export function BrowserDetails({ result, category, onClose }) {
  const files = useMemo(() => browserFilesOf(result, category), [result, category]);
  return (
    <Overlay onClose={onClose} className="max-w-[56rem]" testId="browser-details-panel">
      <div className="mb-4 flex items-center justify-between gap-4">
        <h3 className="type-subheading">{category}</h3>
        <button
          type="button"
          aria-label="Fermer"
          data-testid="details-close"
          onClick={onClose}
          className="rounded-md px-2 py-1 text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800"
        >
          ✕
        </button>
      </div>
      <FileList files={files} />
    </Overlay>
  );
}
