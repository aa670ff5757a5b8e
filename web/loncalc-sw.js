// The page's service worker: after one visit the page loads and runs with no
// network. It keeps the published files in a cache named after their
// contents (the build writes the name below), answers the page's requests
// from there and drops the caches of earlier builds; a new build is a new
// worker, which fetches the new files before it takes over.
'use strict';
const BUILD = '@FILES_HASH@';
const CACHE = `loncalc-${BUILD}`;
// The published files but this one, in the order the build hashes them for
// the name (written by tools/page_files.mjs).
const FILES = @KEPT_FILES@;

// The page, its script and its module are made together: the worker keeps
// them only if the host sends this worker's build, all of it. A host
// halfway through publishing a new build (the new worker and script there,
// the module still the old one) would otherwise leave that mix in the
// cache, the page broken until the next build; instead the install fails,
// the browser keeps the worker it has and looks again at a later visit.
async function fetchBuild() {
  const responses = await Promise.all(FILES.map((file) => fetch(new Request(file, { cache: 'no-cache' }))));
  const failed = responses.findIndex((response) => !response.ok);
  if (failed >= 0) throw new Error(`${FILES[failed]}: ${responses[failed].status}`);
  const bodies = await Promise.all(responses.map((response) => response.clone().blob()));
  const all = await new Blob(bodies).arrayBuffer();
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', all));
  const hex = Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
  if (!hex.startsWith(BUILD)) throw new Error('the files are not all of this build');
  return responses;
}

self.addEventListener('install', (event) => {
  event.waitUntil(fetchBuild()
    .then((responses) => caches.open(CACHE)
      .then((cache) => Promise.all(FILES.map((file, i) => cache.put(file, responses[i])))))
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
