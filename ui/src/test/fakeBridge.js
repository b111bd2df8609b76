import { vi } from 'vitest';
import { CATEGORY_ROWS, CLEANER_LIST } from './cleanScan.js';

// Stands in for the window's script message handler. Each command is a function of its
// arguments; what it returns (or a promise of it) is the answer, sent as its JSON text as the
// window does, and a text it throws is the core's error, delivered as WebKit does: an Error whose
// message is the text. The category rows and the cleaner definitions are answered as the core does
// unless a test says otherwise; those reads are then left out of `calls`, which list what a screen
// asked for.
const LISTINGS = {
  list_cleaning_categories_cmd: () => CATEGORY_ROWS,
  list_cleaners_cmd: () => CLEANER_LIST,
  list_system_jobs_cmd: () => ({ jobs: [] }),
};

export function fakeBridge(given = {}) {
  const commands = { ...LISTINGS, ...given };
  const calls = [];
  const postMessage = vi.fn(({ cmd, args }) => {
    if (Object.hasOwn(given, cmd) || !Object.hasOwn(LISTINGS, cmd)) calls.push({ cmd, args });
    let answer;
    try {
      if (!commands[cmd]) throw `command ${cmd} not found`;
      answer = Promise.resolve(commands[cmd](args));
    } catch (error) {
      answer = Promise.reject(error);
    }
    return answer.then(
      (value) => JSON.stringify(value ?? null),
      (error) => {
        throw typeof error === 'string' ? new Error(error) : error;
      },
    );
  });
  window.webkit = { messageHandlers: { brivantor: { postMessage } } };
  return {
    calls,
    postMessage,
    emit: (name, payload) => window.__brivantorEvent(name, payload),
  };
}

export function deferred() {
  let resolve;
  let reject;
  const promise = new Promise((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}
