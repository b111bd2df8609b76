import { failureInLanguage } from './coreFailures.js';

// The page's only way to the core: commands go out through the window's script message
// handler, events come back through a global function that the core calls by name.

export const OUTSIDE_WINDOW_ERROR =
  'The Brivantor core is not reachable: this page is not running inside the Brivantor window';

const EVENT_RECEIVER = '__brivantorEvent';
const listeners = new Map();

function messageHandler() {
  return window.webkit?.messageHandlers?.brivantor;
}

// Callers always see a plain error text, whatever form the rejection took on the way.
export function errorText(error) {
  if (typeof error === 'string') return error;
  if (error && typeof error.message === 'string') return error.message;
  return String(error);
}

// The window answers with the result's JSON text: one string crosses between the processes much
// faster than a structured value of a hundred thousand records would.
export function invoke(cmd, args = {}) {
  const handler = messageHandler();
  if (!handler) return Promise.reject(OUTSIDE_WINDOW_ERROR);
  try {
    return Promise.resolve(handler.postMessage({ cmd, args })).then(
      (text) => JSON.parse(text),
      (error) => {
        throw failureInLanguage(errorText(error));
      },
    );
  } catch (error) {
    return Promise.reject(errorText(error));
  }
}

function dispatchEvent(name, payload) {
  const handlers = listeners.get(name);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    try {
      handler({ event: name, payload });
    } catch (error) {
      console.error(`Listener of ${name} failed:`, error);
    }
  }
}

export function installEventReceiver() {
  if (window[EVENT_RECEIVER] !== dispatchEvent) window[EVENT_RECEIVER] = dispatchEvent;
}

// Returns the unsubscribe action; calling it more than once is harmless.
export function listen(name, handler) {
  installEventReceiver();
  if (!listeners.has(name)) listeners.set(name, new Set());
  // A wrapper per subscription, so the same function subscribed twice is two subscriptions.
  const subscription = (event) => handler(event);
  listeners.get(name).add(subscription);
  return () => {
    const handlers = listeners.get(name);
    if (!handlers) return;
    handlers.delete(subscription);
    if (handlers.size === 0) listeners.delete(name);
  };
}

export function listenerCount(name) {
  return listeners.get(name)?.size ?? 0;
}
