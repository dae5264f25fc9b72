// Keeps every file of the site, so that after the first visit the page works offline. Each
// release and build of the site has a cache of its own, named with the list of its files in
// sw-files.js, which the build writes beside this file. A page is served whole from one cache:
// its document from the newest, and everything it asks for afterwards from the cache that served
// its document, even once a newer release has taken over. An older cache goes when no open page
// was served from it.
"use strict";

importScripts("sw-files.js");

const { cache: CACHE, files: FILES } = PELMORO_RELEASE;
const PREFIX = "pelmoro-";
// Which cache served each open page's document, kept under the client's id, so that a worker
// started again (browsers stop idle ones) still knows it.
const PAGES = "pelmoro-pages";
// The same, for the pages this worker has seen: a page asks for many files at a time.
const served = new Map();
const pageKey = (clientId) =>
  new URL(`pages/${encodeURIComponent(clientId)}`, self.registration.scope).href;

self.addEventListener("install", (event) => {
  // Past the HTTP cache: a host's max-age would otherwise fill the new release's cache with the
  // old release's files.
  event.waitUntil(
    caches
      .open(CACHE)
      .then((cache) =>
        Promise.all(
          FILES.map(async (file) => {
            const response = await fetch(new Request(file, { cache: "reload" }));
            if (!response.ok) throw new Error(`${file}: ${response.status}`);
            await cache.put(file, response);
          }),
        ),
      )
      .then(() => self.skipWaiting()),
  );
});

// Forgets the pages that are closed, and the caches that neither this release nor an open page
// uses. A page still loading has no client yet: its id comes as opening.
async function tidy(opening = null) {
  const clients = await self.clients.matchAll({ includeUncontrolled: true });
  const open = new Set([opening, ...clients.map((client) => client.id)]);
  const pages = await caches.open(PAGES);
  const kept = new Set([CACHE]);
  for (const request of await pages.keys()) {
    const clientId = decodeURIComponent(request.url.slice(pageKey("").length));
    if (open.has(clientId)) kept.add(await (await pages.match(request)).text());
    else {
      served.delete(clientId);
      await pages.delete(request);
    }
  }
  for (const name of await caches.keys())
    if (name.startsWith(PREFIX) && name !== PAGES && !kept.has(name)) await caches.delete(name);
}

self.addEventListener("activate", (event) => {
  event.waitUntil(tidy().then(() => self.clients.claim()));
});

// The cache that served the document of the page asking, or this release's for a page served
// before any worker was there.
async function cacheOf(clientId) {
  if (!clientId) return CACHE;
  if (!served.has(clientId)) {
    const kept = await (await caches.open(PAGES)).match(pageKey(clientId));
    served.set(clientId, kept ? await kept.text() : CACHE);
  }
  return served.get(clientId);
}

// Notes which cache served a page's document, and forgets what is no longer needed, once the
// page has its answer.
async function record(clientId) {
  const pages = await caches.open(PAGES);
  await pages.put(pageKey(clientId), new Response(CACHE));
  await tidy(clientId);
}

async function respond(event) {
  const { request } = event;
  if (request.mode === "navigate") {
    const hit = await (await caches.open(CACHE)).match(request, { ignoreSearch: true });
    if (!hit) return fetch(request);
    if (event.resultingClientId) {
      served.set(event.resultingClientId, CACHE);
      event.waitUntil(record(event.resultingClientId));
    }
    return hit;
  }
  const cache = await caches.open(await cacheOf(event.clientId));
  return (await cache.match(request, { ignoreSearch: true })) ?? fetch(request);
}

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(respond(event));
});
