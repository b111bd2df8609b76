import { useCallback, useEffect, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { systemJobRows } from './systemJobs.js';

// The system jobs and what their previews found; one job at a time goes to the helper, and its
// outcome (done, refused, failed) stays beside its row until the next preview.
export function useSystemJobs() {
  const [rows, setRows] = useState([]);
  const [error, setError] = useState('');
  const [running, setRunning] = useState('');
  const [outcomes, setOutcomes] = useState({});

  const preview = useCallback(() => {
    invoke(COMMANDS.listSystemJobs).then(
      (answer) => setRows(systemJobRows(answer)),
      (failure) => setError(errorText(failure)),
    );
  }, []);
  useEffect(preview, [preview]);

  const run = useCallback(
    (id) => {
      setRunning(id);
      invoke(COMMANDS.cleanSystemJob, { job: id })
        .then(
          (outcome) => setOutcomes((known) => ({ ...known, [id]: outcome })),
          (failure) =>
            setOutcomes((known) => ({
              ...known,
              [id]: { status: 'failed', message: { fr: errorText(failure), en: errorText(failure) } },
            })),
        )
        .finally(() => {
          setRunning('');
          preview();
        });
    },
    [preview],
  );
  return { rows, error, running, outcomes, run };
}
