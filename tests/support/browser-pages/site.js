// Shared by the pages: what a person's visit leaves in a browser, and reading it back. Each
// page reports what it saw to the test's server, then closes its window so the browser quits
// on its own and writes its stores to disk as at any normal exit.
'use strict';

const query = new URLSearchParams(location.search);
const who = query.get('who') || 'unknown';
const ASSETS = 12;

function report(phase, data) {
  return fetch(`/report?who=${encodeURIComponent(who)}&phase=${phase}`, {
    method: 'POST',
    headers: {'Content-Type': 'application/json'},
    body: JSON.stringify(data),
  });
}

function done(phase, data) {
  document.getElementById('out').textContent = phase + ' ' + JSON.stringify(data);
  return report(phase, data).finally(() => window.close());
}

function openDatabase(create) {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open('kept-db', 1);
    request.onupgradeneeded = (event) => {
      if (!create) {
        // Reading must not make a database that was lost.
        event.target.transaction.abort();
        return;
      }
      request.result.createObjectStore('items', {keyPath: 'id'});
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error || new Error('no database'));
  });
}

function inStore(db, mode, work) {
  return new Promise((resolve, reject) => {
    const transaction = db.transaction('items', mode);
    const result = work(transaction.objectStore('items'));
    transaction.oncomplete = () => resolve(result.result);
    transaction.onerror = () => reject(transaction.error);
  });
}

function loadAssets() {
  const loads = [];
  for (let i = 0; i < ASSETS; i++) {
    for (const [tag, name] of [['script', `s${i}.js`], ['img', `i${i}.png`]]) {
      const element = document.createElement(tag);
      loads.push(new Promise((resolve) => { element.onload = element.onerror = resolve; }));
      element.src = `/asset/${name}`;
      document.body.appendChild(element);
    }
  }
  return Promise.all(loads);
}

// The worker answers only if the browser can still start it from the script it stored.
function ask(worker) {
  if (!worker) return Promise.resolve('no active worker');
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = (event) => resolve(event.data);
    setTimeout(() => resolve('no answer'), 10000);
    worker.postMessage('ping', [channel.port2]);
  });
}

async function readBack() {
  const seen = {cookie: document.cookie, local: localStorage.getItem('kept')};
  try {
    const db = await openDatabase(false);
    const item = await inStore(db, 'readonly', (store) => store.get(1));
    seen.indexed = item ? item.value : null;
    db.close();
  } catch (error) {
    seen.indexed = 'error: ' + error;
  }
  const registrations = await navigator.serviceWorker.getRegistrations();
  seen.workers = registrations.map((registration) => registration.scope);
  seen.worker_answer = registrations.length ? await ask(registrations[0].active) : null;
  const cached = await caches.match('/kept.txt');
  seen.cached = cached ? await cached.text() : null;
  return seen;
}

async function write() {
  document.cookie = 'kept=cookie-42; max-age=31536000; path=/; SameSite=Lax';
  localStorage.setItem('kept', 'local-42');
  const db = await openDatabase(true);
  await inStore(db, 'readwrite', (store) => store.put({id: 1, value: 'indexed-42'}));
  db.close();
  await navigator.serviceWorker.register('/sw.js');
  await navigator.serviceWorker.ready;
  await loadAssets();
  return readBack();
}

function run(phase, work) {
  work().then((data) => done(phase, data), (error) => done(phase, {error: String(error)}));
}
