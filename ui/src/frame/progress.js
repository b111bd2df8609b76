// Progress as the core reports it. The cleaning scan announces each of its categories as it starts
// and ends ("clean-scan-progress"): the share of categories done, a half step for the one running.
export const CLEAN_SCAN_CATEGORIES = 4;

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

export function cleanScanPercent(progress) {
  if (!progress) return 0;
  const running = progress.current ? 0.5 : 0;
  return Math.min(100, ((progress.done.length + running) / CLEAN_SCAN_CATEGORIES) * 100);
}
