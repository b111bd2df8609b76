import { useEffect, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';

// The core's cleaner definitions: names in both languages, group, whether one needs the
// administrator. Empty until the core answers, so no application is shown under a guess; a
// failure is kept to be shown.
export function useCleanerList() {
  const [listing, setListing] = useState({ cleaners: [], groups: [], notes: [] });
  const [error, setError] = useState('');
  useEffect(() => {
    let live = true;
    invoke(COMMANDS.listCleaners).then(
      (answer) => live && setListing(answer && Array.isArray(answer.cleaners) ? answer : { cleaners: [] }),
      (failure) => live && setError(errorText(failure)),
    );
    return () => {
      live = false;
    };
  }, []);
  return { listing, error };
}
