import { useMemo } from 'react';
import { FileList } from '../shell/FileList.jsx';
import { Overlay } from '../shell/Overlay.jsx';
import { filesOfCategory } from './categories.js';

export function CategoryDetails({ result, category, onClose }) {
  const files = useMemo(() => filesOfCategory(result, category), [result, category]);
  return (
    <Overlay onClose={onClose} className="max-w-[42rem]" testId="category-details-panel">
      <h3 className="type-subheading mb-4">{category} - Détails</h3>
      <FileList files={files} />
      <button
        type="button"
        data-testid="details-close"
        onClick={onClose}
        className="type-body mt-4 self-end rounded-lg bg-blue-500 px-4 py-2 font-medium text-white hover:bg-blue-600"
      >
        Fermer
      </button>
    </Overlay>
  );
}
