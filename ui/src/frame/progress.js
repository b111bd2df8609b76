// Progress as the core reports it. The cleaning scan announces each of its categories as it starts
// and ends ("clean-scan-progress"): the share of categories done, a half step for the one running.
// How many categories there are is the core's word (its category rows), never a number kept here.
export function cleanScanStep(progress, payload) {
  const done = new Set(progress?.done ?? []);
  let current = progress?.current ?? null;
  if (payload?.status === 'done') {
    done.add(payload.category);
    if (current === payload.category) current = null;
  } else if (payload?.status === 'scanning') {
    current = payload.category;
  }
  return { done: [...done], current };
}

// `categories` is the number the core lists; a report of one it did not list (or before the list
// arrives) widens the count rather than pass 100 %.
export function cleanScanPercent(progress, categories) {
  if (!progress) return 0;
  const running = progress.current ? 0.5 : 0;
  const seen = progress.done.length + (progress.current ? 1 : 0);
  const total = Math.max(Number(categories) || 0, seen);
  if (total === 0) return 0;
  return Math.min(100, ((progress.done.length + running) / total) * 100);
}
