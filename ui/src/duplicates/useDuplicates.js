import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText, invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';
import { useAlive } from '../frame/useAlive.js';
import { EVENTS } from '../frame/events.js';
import { useEvent } from '../frame/useEvent.js';
import { CANCELLED } from '../frame/outcomes.js';
import { applyRule, canAct, initialChoices, resolveRequest, withoutActed } from './duplicates.js';
import { remember, remembered } from './duplicatesMemory.js';

// The duplicates screen's state: the folders chosen, the search, the groups with each one's
// choice, and the outcome of acting on them. What the screen shows outlives it (see
// duplicatesMemory.js).
export function useDuplicates() {
  const alive = useAlive();
  const [start] = useState(remembered);
  const [roots, setRoots] = useState(start.roots);
  const [references, setReferences] = useState(start.references);
  const [searching, setSearching] = useState(false);
  const [progress, setProgress] = useState(null);
  const [result, setResult] = useState(start.result); // {groups, wasted_bytes, unreadable}
  const [choices, setChoices] = useState(start.choices);
  const [action, setAction] = useState(start.action);
  const [confirming, setConfirming] = useState(false);
  const [applying, setApplying] = useState(false);
  const [outcome, setOutcome] = useState(start.outcome);
  const [stopped, setStopped] = useState(start.stopped);
  const [error, setError] = useState(null);
  const latest = useRef(0);

  useEffect(() => {
    remember({ roots, references, result, choices, action, outcome, stopped });
  }, [roots, references, result, choices, action, outcome, stopped]);

  useEvent(EVENTS.duplicatesProgress, (event) => setProgress(event.payload));

  const search = useCallback(async () => {
    const id = ++latest.current;
    setSearching(true);
    setProgress(null);
    setError(null);
    setOutcome(null);
    setStopped(false);
    // The last search's groups go with it: a failed search shows its error, not other folders'
    // groups.
    setResult(null);
    setChoices([]);
    try {
      const args = {};
      if (roots.length > 0) args.roots = roots;
      if (references.length > 0) args.references = references;
      const answer = await invoke(COMMANDS.findDuplicates, args);
      if (!alive.current || id !== latest.current) return;
      if (answer.status === CANCELLED) {
        setStopped(true);
        return;
      }
      setResult(answer);
      setChoices(initialChoices(answer.groups));
    } catch (failure) {
      if (alive.current && id === latest.current) setError(errorText(failure));
    } finally {
      if (alive.current && id === latest.current) setSearching(false);
    }
  }, [alive, references, roots]);

  const stop = useCallback(() => {
    invoke(COMMANDS.cancelDuplicates).catch(() => {});
    latest.current += 1;
    setSearching(false);
    setStopped(true);
  }, []);

  const keep = useCallback((groupIndex, fileIndex) => {
    setChoices((current) =>
      current.map((choice, i) => (i === groupIndex ? { keep: fileIndex, spared: new Set() } : choice)),
    );
  }, []);

  const toggle = useCallback(
    (groupIndex, fileIndex) => {
      setChoices((current) =>
        current.map((choice, i) => {
          if (i !== groupIndex || !result || !canAct(result.groups[i], choice, fileIndex)) return choice;
          const spared = new Set(choice.spared);
          if (spared.has(fileIndex)) spared.delete(fileIndex);
          else spared.add(fileIndex);
          return { ...choice, spared };
        }),
      );
    },
    [result],
  );

  const rule = useCallback(
    (name, folder) => {
      if (result) setChoices((current) => applyRule(result.groups, current, name, folder));
    },
    [result],
  );

  const apply = useCallback(async () => {
    setConfirming(false);
    if (!result) return;
    const groups = resolveRequest(result.groups, choices, action);
    if (groups.length === 0) return;
    setApplying(true);
    setError(null);
    try {
      const answer = await invoke(COMMANDS.resolveDuplicates, { groups });
      if (!alive.current) return;
      setOutcome(answer);
      if (answer.status === 'completed') {
        const left = withoutActed(result.groups, answer);
        setResult({ ...result, groups: left, wasted_bytes: left.reduce((sum, g) => sum + g.wasted, 0) });
        setChoices(initialChoices(left));
      }
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    } finally {
      if (alive.current) setApplying(false);
    }
  }, [action, alive, choices, result]);

  return {
    roots,
    setRoots,
    references,
    setReferences,
    searching,
    progress,
    result,
    choices,
    action,
    setAction,
    confirming,
    askApply: () => setConfirming(true),
    closeConfirmation: () => setConfirming(false),
    applying,
    outcome,
    stopped,
    error,
    search,
    stop,
    keep,
    toggle,
    rule,
    apply,
  };
}
