// The page's service worker: after one visit the page loads and runs with no
// network. It keeps the published files in a cache named after their
// contents (the build writes the name below), answers the page's requests
// from there and drops the caches of earlier builds; a new build is a new
// worker, which fetches the new files before it takes over.
'use strict';
const CACHE = 'loncalc-@FILES_HASH@';
const FILES = ['./', 'loncalc.js', 'loncalc.wasm', 'loncalc.webmanifest', 'loncalc-icon.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('loncalc-') && name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page (with any settings in its address) and its files from the cache;
// anything else (the single-file page among them) from the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const path = new URL(request.url).pathname;
  const scope = new URL(self.registration.scope).pathname;
  const page = request.mode === 'navigate';
  if (page && path !== scope && path !== `${scope}index.html`) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(page ? './' : request, { ignoreSearch: page }))
    .then((kept) => kept || fetch(request)));
});
