import { useCallback, useEffect, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';

export const PAGE_SIZE = 100;

// One page of the history at a time, newest first, of one kind or of all.
export function useHistory() {
  const alive = useAlive();
  const [kind, setKind] = useState('');
  const [offset, setOffset] = useState(0);
  const [page, setPage] = useState({ total: 0, records: [] });
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState('');

  const load = useCallback(() => {
    setLoading(true);
    const args = { offset, count: PAGE_SIZE };
    if (kind) args.kind = kind;
    return invoke(COMMANDS.getHistory, args).then(
      (answer) => {
        if (!alive.current) return;
        setPage({ total: answer?.total ?? 0, records: answer?.records ?? [] });
        setError('');
        setLoading(false);
      },
      (failure) => {
        if (!alive.current) return;
        setError(errorText(failure));
        setLoading(false);
      },
    );
  }, [alive, kind, offset]);

  useEffect(() => {
    load();
  }, [load]);

  const chooseKind = (next) => {
    setOffset(0);
    setKind(next);
  };
  const clear = () =>
    invoke(COMMANDS.clearHistory).then(
      () => (offset === 0 ? load() : setOffset(0)),
      (failure) => setError(errorText(failure)),
    );

  return { kind, chooseKind, offset, setOffset, page, loading, error, clear, reload: load };
}
