// Keeps the page's files for play without a network: the first visit stores them all, and later
// visits are served from the store. A new build has a new name (the build writes a hash of its files
// into it), so an old copy never mixes with a new one and is dropped once the new one is in.
const cacheName = 'patrol-@BUILD_HASH@';
const files = ['./', './patrol.html', './patrol.js', './patrol.wasm', './patrol.data', './manifest.webmanifest',
               './icon-192.png', './icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('patrol-') && n !== cacheName)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName).then((cache) => cache.match(event.request, { ignoreSearch: true })
    .then((kept) => kept || fetch(event.request))));
});
