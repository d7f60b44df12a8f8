// The site's service worker: keeps the site's files so that the page starts with no network
// after its first visit. Each request goes to the network first (so a new build is seen at
// once) and the answer is kept; with no network the kept answer is used.
'use strict';
const CACHE = 'hardspheres-site';
const FILES = ['./', 'index.html', 'index.js', 'index.wasm', 'export.js', 'manifest.webmanifest', 'icon.svg'];
// The lab's page beside it, kept too where the site has it.
const MORE = ['lab.html', 'lab.js', 'lab.wasm'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES).then(() => Promise.all(MORE.map((f) => cache.add(f).catch(() => null)))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const answer = await fetch(request);
      if (answer.ok) await cache.put(request, answer.clone());
      return answer;
    } catch (e) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw e;
    }
  })());
});
