// A service worker as sites install them: its own script and an imported one kept by the
// browser, and one response in its Cache Storage that the read-back page looks for.
importScripts('/asset/worker.js');
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open('kept-cache').then((cache) =>
    cache.put('/kept.txt', new Response('cached-42', {headers: {'Content-Type': 'text/plain'}}))));
  self.skipWaiting();
});
self.addEventListener('message', (event) => event.ports[0].postMessage('worker-42'));
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
