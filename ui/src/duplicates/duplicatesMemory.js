// What the duplicates screen showed when it was left: its folders, the last search's groups with
// their choices, the action and the outcome. Coming back shows them again; a new search replaces
// them. Kept in the page only, never written anywhere.
const EMPTY = { roots: [], references: [], result: null, choices: [], action: 'trash', outcome: null, stopped: false };

let memory = EMPTY;

export function remembered() {
  return memory;
}

export function remember(part) {
  memory = { ...memory, ...part };
}

export function forgetDuplicates() {
  memory = EMPTY;
}
