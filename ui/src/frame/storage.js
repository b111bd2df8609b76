// Page storage can be unavailable (private contexts, storage disabled); the page then
// behaves as if nothing was ever stored instead of failing to start.
export function readItem(key, store = 'local') {
  try {
    return storageOf(store).getItem(key);
  } catch {
    return null;
  }
}

export function writeItem(key, value, store = 'local') {
  try {
    storageOf(store).setItem(key, value);
  } catch (error) {
    console.error(`Could not store ${key}:`, error);
  }
}

export function removeItem(key, store = 'local') {
  try {
    storageOf(store).removeItem(key);
  } catch (error) {
    console.error(`Could not remove ${key}:`, error);
  }
}

function storageOf(store) {
  return store === 'session' ? window.sessionStorage : window.localStorage;
}
