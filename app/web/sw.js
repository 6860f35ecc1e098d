// The game offline: one cache per build version holds the page and every file it names. A new
// version is fetched whole into its own cache while the old one keeps serving; it takes over at
// the next start (or when the page asks, on the player's "Update"), and only then is the old cache
// dropped, so a page never gets files of two versions. Local storage (the save) is not touched.
const VERSION = '@version@';
const CACHE = 'tarn-' + VERSION;
const FILES = /*@files@*/;
// Names that carry a content hash: anything else (the page, this script) is never cached on the way.
const HASHED = /\.[0-9a-f]{12}\.\w+$/;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // A host half way through a deploy may still send the other version's page: refuse it, and
    // the browser tries this version again at its next check.
    const page = await fetch('./', {cache: 'no-cache'});
    const text = await page.clone().text();
    if (!page.ok || !text.includes('content="' + VERSION + '"')) throw new Error('the page is not of version ' + VERSION);
    await cache.addAll(FILES);
    await cache.put('./', page);
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('tarn-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'skipWaiting') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const scope = new URL(self.registration.scope).pathname;
    if (request.mode === 'navigate' && (url.pathname === scope || url.pathname === scope + 'index.html'))
      return (await cache.match('./')) || fetch(request);
    const hit = await cache.match(request, {ignoreSearch: true});
    if (hit) return hit;
    const response = await fetch(request);
    // A file fetched when first needed joins this version's cache.
    if (response.ok && HASHED.test(url.pathname)) await cache.put(request, response.clone());
    return response;
  })());
});
