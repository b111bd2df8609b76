// Whole-page actions, kept apart so tests can stand in for them.
export function reloadPage() {
  window.location.reload();
}
