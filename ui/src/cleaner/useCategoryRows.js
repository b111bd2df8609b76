import { useEffect, useState } from 'react';
import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';

// The core's cleaning categories: key, the screens (groups) that show it, its text keys. Empty
// until the core answers, so nothing is shown or cleaned under a guessed category.
export function useCategoryRows() {
  const [rows, setRows] = useState([]);
  useEffect(() => {
    let live = true;
    invoke(COMMANDS.listCleaningCategories).then(
      (answer) => live && setRows(Array.isArray(answer) ? answer : []),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return rows;
}
