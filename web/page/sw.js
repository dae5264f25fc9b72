// @ts-check
/// <reference lib="webworker" />
// Keeps every file of the site, so that after the first visit the page works offline. Each
// release of the site has a cache of its own, named in sw-files.js, which the build writes
// beside this file with every file's SHA-256 (its first 128 bits). A release is installed only whole: each file is
// checked against its hash, and one that does not match (a release uploaded file by file, caught
// half-way) fails the install, so the page goes on with the release it has and the browser tries
// again on a later visit. A page is served whole from one cache: its document from the newest,
// and everything it asks for afterwards from the cache that served its document, even once a
// newer release has taken over. An older cache goes when no open page was served from it.
//
// Copies of the site on one host (/giochi/pelmoro/ and /giochi/pelmoro-beta/) each have a worker
// of their own: a worker's caches carry its scope in their names, and it touches no other.
"use strict";

importScripts("sw-files.js");

const worker = /** @type {ServiceWorkerGlobalScope} */ (/** @type {unknown} */ (self));
const { release: RELEASE, files: FILES } = PELMORO_RELEASE;
const PREFIX = `pelmoro ${worker.registration.scope} `;
const CACHE = `${PREFIX}release ${RELEASE}`;
// Which cache served each open page's document, kept under the client's id, so that a worker
// started again (browsers stop idle ones) still knows it.
const PAGES = `${PREFIX}pages`;
// The same, for the pages this worker has seen: a page asks for many files at a time.
/** @type {Map<string, string>} */
const served = new Map();
const PAGE_KEYS = new URL("pages/", worker.registration.scope).href;
/** @param {string} clientId */
const pageKey = (clientId) => PAGE_KEYS + encodeURIComponent(clientId);

// The list gives the first 128 bits of each file's SHA-256, in hex.
/** @param {ArrayBuffer} bytes */
async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes)).subarray(0, 16);
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// Fetched past the HTTP cache (a host's max-age would otherwise hand over the old release's
// files), each file checked before any is kept: a release that does not match leaves no cache.
async function install() {
  const checked = await Promise.all(
    Object.entries(FILES).map(async ([file, hash]) => {
      const response = await fetch(new Request(file, { cache: "reload" }));
      if (!response.ok) throw new Error(`${file}: ${response.status}`);
      if ((await sha256(await response.clone().arrayBuffer())) !== hash)
        throw new Error(`${file} is not the file of release ${RELEASE}`);
      return /** @type {const} */ ([file, response]);
    }),
  );
  const cache = await caches.open(CACHE);
  await Promise.all(checked.map(([file, response]) => cache.put(file, response)));
  await worker.skipWaiting();
}

worker.addEventListener("install", (event) => {
  event.waitUntil(install());
});

// Forgets the pages that are closed, and this copy's caches that neither this release nor an
// open page uses. A page still loading has no client yet: its id comes as opening.
async function tidy(opening = "") {
  const clients = await worker.clients.matchAll({ includeUncontrolled: true });
  const open = new Set([opening, ...clients.map((client) => client.id)]);
  const pages = await caches.open(PAGES);
  const kept = new Set([CACHE, PAGES]);
  for (const request of await pages.keys()) {
    const clientId = decodeURIComponent(request.url.slice(PAGE_KEYS.length));
    const cache = await pages.match(request);
    if (open.has(clientId) && cache) kept.add(await cache.text());
    else {
      served.delete(clientId);
      await pages.delete(request);
    }
  }
  for (const name of await caches.keys())
    if (name.startsWith(PREFIX) && !kept.has(name)) await caches.delete(name);
}

// Earlier releases named their caches "pelmoro-" and the release, and kept one "pelmoro-pages"
// for every copy on the host: this copy's are the caches that hold its own address, and its own
// records in that one. Another copy's stay for its own worker.
const EARLIER = "pelmoro-";
const EARLIER_PAGES = "pelmoro-pages";
async function forgetEarlierNames() {
  for (const name of await caches.keys()) {
    if (!name.startsWith(EARLIER)) continue;
    const cache = await caches.open(name);
    if (name !== EARLIER_PAGES) {
      if (await cache.match(worker.registration.scope)) await caches.delete(name);
      continue;
    }
    const records = await cache.keys();
    const own = records.filter((request) => request.url.startsWith(PAGE_KEYS));
    for (const request of own) await cache.delete(request);
    if (own.length === records.length) await caches.delete(name);
  }
}

worker.addEventListener("activate", (event) => {
  event.waitUntil(
    forgetEarlierNames()
      .then(() => tidy())
      .then(() => worker.clients.claim()),
  );
});

// The cache that served the document of the page asking, or this release's for a page served
// before any worker was there.
/** @param {string} clientId */
async function cacheOf(clientId) {
  if (!clientId) return CACHE;
  let name = served.get(clientId);
  if (name === undefined) {
    const kept = await (await caches.open(PAGES)).match(pageKey(clientId));
    name = kept ? await kept.text() : CACHE;
    served.set(clientId, name);
  }
  return name;
}

// Notes which cache served a page's document, and forgets what is no longer needed, once the
// page has its answer.
/** @param {string} clientId */
async function record(clientId) {
  const pages = await caches.open(PAGES);
  await pages.put(pageKey(clientId), new Response(CACHE));
  await tidy(clientId);
}

// A document is the same whatever query its address carries (a shortcut's ?source=, a shared
// link's), as is every file.
/** @param {FetchEvent} event */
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

worker.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(respond(event));
});
