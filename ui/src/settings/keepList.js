import { invoke } from '../frame/bridge.js';
import { COMMANDS } from '../frame/commands.js';

// The keep list is the core's: every change reads it afresh and writes it whole, so two screens
// adding at once lose nothing but a race of a few milliseconds.
export async function keepPath(path) {
  const listing = await invoke(COMMANDS.getKeepList);
  const entries = listing?.entries ?? [];
  if (entries.includes(path)) return listing;
  return invoke(COMMANDS.setKeepList, { entries: [...entries, path] });
}

export async function unkeepPath(path) {
  const listing = await invoke(COMMANDS.getKeepList);
  const entries = (listing?.entries ?? []).filter((entry) => entry !== path);
  return invoke(COMMANDS.setKeepList, { entries });
}
