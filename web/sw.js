// The page's service worker: it keeps the page, its script and its module,
// so that after the first visit the show starts with no network at all.
// The build writes the list of files and a cache name made from their
// contents (web/finish-page.mjs): any change to the page is a new cache,
// and the old one goes once the new one is complete.
'use strict';

const cacheName = 'kestrano-vexa-@CONTENT_HASH@';
const files = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Asked of the server again, so that a new cache never takes an old
    // file; what the page loaded a moment ago comes back as "not modified".
    await cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('kestrano-vexa-') && name !== cacheName) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    // The page's address carries its settings: every address of the page
    // is the page.
    const isPage = request.mode === 'navigate' && /\/(index\.html)?$/.test(new URL(request.url).pathname);
    const kept = await cache.match(isPage ? './' : request, { ignoreSearch: true });
    return kept || fetch(request);
  })());
});
