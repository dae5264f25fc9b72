// The page on an ordinary static host, as players' sites put it: Debian's nginx with its stock
// types and `gzip on`, the site under a sub-path (/giochi/pelmoro/), in Chromium and in Firefox
// ESR. A release uploaded file by file is installed only whole, two copies on one host keep
// their own offline caches and install as two apps, a host's max-age never mixes two releases
// in a browser without a service worker, and a page whose files did not load says so.
import assert from "node:assert/strict";
import { appendFile, chmod, cp, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import { startEngine, watchTab } from "./engines.mjs";
import { startNginx } from "./nginx.mjs";
import { SITE, browserSuite, expectProblem, reseal, served, test } from "./support.mjs";

const ENGINES = ["chromium", "firefox"];
const TEST_TIMEOUT_MS = 240_000;
const COPY = "/giochi/pelmoro";
const BETA = "/giochi/pelmoro-beta";
const UPDATE_NOTICE = "È disponibile una nuova versione: ricarica la pagina per usarla.";
const STALLED =
  "Non è stato possibile caricare i file della pagina. Controlla che l’indirizzo finisca con «/» e ricarica la pagina.";

// What release a page shows, from three of its files: the document's version, a custom property
// of the style sheet and a mark its script leaves.
const shown = (tab) =>
  tab.evaluate(() => ({
    version: document.getElementById("about-version").textContent,
    sheet: getComputedStyle(document.documentElement).getPropertyValue("--release").trim(),
    script: document.documentElement.dataset.release ?? "",
  }));
let FIRST;
const NEXT = { version: "Versione 9.9", sheet: '"9.9"', script: "9.9" };

// The next release: the built site with its document, style sheet and script changed, named and
// listed again as the build does.
let next;
before(async () => {
  next = await mkdtemp(join(tmpdir(), "pelmoro-next-"));
  // Copied as a whole onto the host, it must be readable by nginx's workers (nobody, as root).
  await chmod(next, 0o755);
  await cp(SITE, next, { recursive: true });
  const document = join(next, "index.html");
  const text = await readFile(document, "utf-8");
  FIRST = {
    version: /<p id="about-version"[^>]*>([^<]*)</.exec(text)[1],
    sheet: "",
    script: "",
  };
  await writeFile(document, text.replaceAll(FIRST.version, NEXT.version));
  await appendFile(join(next, served("page.css", next)), `\n:root{--release:${NEXT.sheet}}\n`);
  await appendFile(
    join(next, served("page.js", next)),
    `\ndocument.documentElement.dataset.release=${JSON.stringify(NEXT.script)};\n`,
  );
  reseal(next);
});
after(async () => {
  if (next) await rm(next, { recursive: true, force: true });
});

browserSuite("web_hosts");

// What Chromium, driven by playwright-core, says when it refuses a page's service worker.
const BLOCKED = "warning: Service Worker registration blocked by Playwright";

// The first release on the host under COPY, and a player whose page its worker already serves.
async function returningPlayer(host, open) {
  const folder = join(host.root, COPY);
  await cp(SITE, folder, { recursive: true });
  const tab = await open(`${host.url}${COPY}/`);
  await controlled(tab);
  await reload(tab);
  return { folder, tab };
}

const noticeOfRelease = (tab) =>
  tab.waitFor(
    "the notice of the new release",
    (text) => document.getElementById("notice").textContent === text,
    UPDATE_NOTICE,
  );

const controlled = (tab) =>
  tab.waitFor(
    "a service worker to control the page",
    () => navigator.serviceWorker.controller !== null,
  );

// Asks the page's worker to look for a release, and tells what became of the worker it found:
// "redundant" (its install failed), "activated", or "none" (no new release found).
const checkForRelease = (tab) =>
  tab.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    let found = registration.installing;
    registration.addEventListener("updatefound", () => {
      found = registration.installing;
    });
    await registration.update().catch(() => {});
    found ??= registration.installing ?? registration.waiting;
    if (!found) return "none";
    const settled = () => found.state === "redundant" || found.state === "activated";
    if (settled()) return found.state;
    return new Promise((done) =>
      found.addEventListener("statechange", () => {
        if (settled()) done(found.state);
      }),
    );
  });

const visit = async (tab, url) => {
  await tab.goto(url);
  await tab.ready();
};
const reload = async (tab) => {
  await tab.reload();
  await tab.ready();
};

for (const engineName of ENGINES) {
  describe(engineName, () => {
    let engine;
    before(async () => {
      engine = await startEngine(engineName);
    });
    after(async () => {
      await engine?.close();
    });

    // Each test hosts its own nginx and opens its own tab, which it closes with the host. A tab
    // is a context of the engine's one browser, with storage, caches and service workers of its
    // own as a fresh profile has them, on a host of its own; a browser of its own each took
    // seconds to start.
    const hosted = (name, options, run) =>
      test(`${engineName}: ${name}`, { timeout: TEST_TIMEOUT_MS }, async () => {
        const host = await startNginx(options.host);
        const opened = [];
        try {
          await run({
            host,
            open: async (url, how = {}) => {
              const tab = await (how.engine ?? engine).open();
              opened.push(watchTab(tab));
              if (how.ready === false) await tab.goto(url);
              else await visit(tab, url);
              return tab;
            },
          });
        } finally {
          for (const tab of opened) await tab.close().catch(() => {});
          await host.close();
        }
      });

    // The orders in which an upload file by file can catch a player half-way: what arrives first.
    const UPLOADS = [
      {
        name: "the list and the document first",
        first: async () => ["sw-files.js", "index.html"],
      },
      {
        name: "everything but the document first",
        first: async () => (await readdir(next)).filter((name) => name !== "index.html"),
      },
    ];
    for (const upload of UPLOADS)
      hosted(
        `a release uploaded with ${upload.name} is never installed half, and whole once it is in`,
        {},
        async ({ host, open }) => {
          const { folder, tab } = await returningPlayer(host, open);

          // Part of the release arrives, and a player comes by.
          for (const name of await upload.first()) await cp(join(next, name), join(folder, name));
          await reload(tab);
          assert.deepEqual(await shown(tab), FIRST);
          assert.equal(await checkForRelease(tab), "redundant", "the half release is refused");
          await reload(tab);
          assert.deepEqual(await shown(tab), FIRST, "the page goes on with the release it has");

          // The rest arrives (the first release's files stay, as an upload leaves them).
          await cp(next, folder, { recursive: true });
          await reload(tab);
          await noticeOfRelease(tab);
          assert.deepEqual(
            await shown(tab),
            FIRST,
            "an open page keeps the release that served it",
          );
          await reload(tab);
          assert.deepEqual(await shown(tab), NEXT);
          assert.deepEqual(await tab.problems(), [], "console errors, warnings and policy reports");
        },
      );

    hosted(
      "a site rebuilt with one file changed, under the same version, reaches a returning player",
      {},
      async ({ host, open }) => {
        const { folder, tab } = await returningPlayer(host, open);
        await appendFile(join(folder, served("page.css", folder)), `\n:root{--release:"fix"}\n`);
        reseal(folder);
        await reload(tab);
        await noticeOfRelease(tab);
        await reload(tab);
        assert.deepEqual(await shown(tab), { ...FIRST, sheet: '"fix"' });
        assert.deepEqual(await tab.problems(), [], "console errors, warnings and policy reports");
      },
    );

    // A headless browser never hides its tab: the page is told it came back into view by the
    // event itself, while it stays visible.
    hosted(
      "a tab left open hears of a release when it comes back into view",
      {},
      async ({ host, open }) => {
        const { folder, tab } = await returningPlayer(host, open);
        await cp(next, folder, { recursive: true });
        await tab.evaluate(() => document.dispatchEvent(new Event("visibilitychange")));
        await noticeOfRelease(tab);
        assert.deepEqual(await shown(tab), FIRST);
        await reload(tab);
        assert.deepEqual(await shown(tab), NEXT);
        assert.deepEqual(await tab.problems(), [], "console errors, warnings and policy reports");
      },
    );

    hosted(
      "two copies on one host each work offline after the other was opened, from an address with a query too",
      {},
      async ({ host, open }) => {
        await cp(SITE, join(host.root, COPY), { recursive: true });
        await cp(next, join(host.root, BETA), { recursive: true });
        const tab = await open(`${host.url}${COPY}/`);
        await controlled(tab);
        await visit(tab, `${host.url}${BETA}/`);
        await controlled(tab);
        await host.stop();
        for (const [path, release] of [
          [COPY, FIRST],
          [BETA, NEXT],
          [COPY, FIRST],
        ]) {
          await visit(tab, `${host.url}${path}/?source=homescreen`);
          assert.deepEqual(await shown(tab), release, path);
          await tab.focus("textbox", "Metallo richiesto");
          await tab.type("100");
          await tab.press("Insert");
          assert.equal(await tab.value("textbox", "Metallo: minuti"), "54", path);
        }
        assert.deepEqual(await tab.problems(), [], "console errors, warnings and policy reports");
      },
    );

    // The caches and records an earlier release of the worker kept: its release's cache holds
    // the copy's own address, and one cache of records served every copy on the host.
    hosted(
      "the worker forgets its copy's caches of an earlier release, and no other copy's",
      {},
      async ({ host, open }) => {
        await cp(SITE, join(host.root, COPY), { recursive: true });
        const own = `${host.url}${COPY}/`;
        const other = `${host.url}${BETA}/`;
        // The host's own front page, from which the earlier caches are put in place.
        await writeFile(
          join(host.root, "index.html"),
          '<!DOCTYPE html><title>Giochi</title><link rel="icon" href="data:,">\n',
        );
        const tab = await open(`${host.url}/`, { ready: false });
        await tab.evaluate(
          async ([ownCopy, otherCopy]) => {
            const keep = async (name, url) =>
              (await caches.open(name)).put(url, new Response("earlier"));
            await keep("pelmoro-1.3-2025-01-01-0123456789ab", ownCopy);
            await keep("pelmoro-1.3-2025-01-01-ba9876543210", otherCopy);
            await keep("pelmoro-pages", `${ownCopy}pages/a`);
            await keep("pelmoro-pages", `${otherCopy}pages/b`);
          },
          [own, other],
        );
        await visit(tab, own);
        await controlled(tab);
        const left = await tab.evaluate(async () => {
          const names = (await caches.keys()).filter((name) => name.startsWith("pelmoro-"));
          const records = await (await caches.open("pelmoro-pages")).keys();
          return { names: names.sort(), records: records.map((request) => request.url) };
        });
        assert.deepEqual(left, {
          names: ["pelmoro-1.3-2025-01-01-ba9876543210", "pelmoro-pages"],
          records: [`${other}pages/b`],
        });
      },
    );

    hosted("two copies on one host install as two apps", {}, async ({ host, open }) => {
      await cp(SITE, join(host.root, COPY), { recursive: true });
      await cp(SITE, join(host.root, BETA), { recursive: true });
      const ids = [];
      for (const path of [COPY, BETA]) {
        const tab = await open(`${host.url}${path}/`);
        // The manifest's id, or its start_url where it gives none, resolved against the manifest's
        // own address: what an installed app is known by.
        const id = await tab.evaluate(async () => {
          const link = document.querySelector('link[rel="manifest"]');
          const manifest = await (await fetch(link.href)).json();
          return new URL(manifest.id ?? manifest.start_url, link.href).href;
        });
        assert.equal(id, `${host.url}${path}/`);
        if (engineName === "chromium") {
          const session = await tab.context.newCDPSession(tab.page);
          const { appId } = await session.send("Page.getAppId");
          assert.equal(appId, id, "Chromium's own app id");
        }
        ids.push(id);
      }
      assert.notEqual(ids[0], ids[1]);
    });

    hosted(
      "with max-age and no service worker, a new release never shows with an old file",
      { host: { maxAge: 3600 } },
      async ({ host, open }) => {
        const folder = join(host.root, COPY);
        await cp(SITE, folder, { recursive: true });
        expectProblem(new RegExp(`^${BLOCKED}`));
        const plain = await startEngine(engineName, { serviceWorkers: false });
        try {
          const tab = await open(`${host.url}${COPY}/`, { engine: plain });
          assert.equal(await tab.evaluate(() => navigator.serviceWorker?.controller ?? null), null);
          assert.deepEqual(await shown(tab), FIRST);
          await cp(next, folder, { recursive: true });
          // A visit within the hour may keep the cached document, with its own files.
          await visit(tab, `${host.url}${COPY}/`);
          const visited = await shown(tab);
          assert.ok(
            [FIRST, NEXT].some((release) => JSON.stringify(release) === JSON.stringify(visited)),
            `one release whole: ${JSON.stringify(visited)}`,
          );
          // A reload asks for the document again: the new one, with all its files.
          await reload(tab);
          assert.deepEqual(await shown(tab), NEXT);
          // The page's own register() refused, as the test asked of Chromium.
          const problems = (await tab.problems()).filter((problem) => problem !== BLOCKED);
          assert.deepEqual(problems, [], "console errors, warnings and policy reports");
          await tab.close();
        } finally {
          await plain.close();
        }
      },
    );

    hosted("a normal start never shows that the files did not load", {}, async ({ host, open }) => {
      await cp(SITE, join(host.root, COPY), { recursive: true });
      const tab = await open(`${host.url}${COPY}/`);
      // The inline style that hides it until the page is late is allowed by the policy (no
      // report), and the started page takes it out of the document's layout and its tree.
      assert.equal(
        await tab.evaluate(() => getComputedStyle(document.getElementById("stalled")).display),
        "none",
      );
      if (engineName === "chromium") assert.equal(await tab.page.getByRole("alert").count(), 0);
      assert.deepEqual(await tab.problems(), [], "console errors, warnings and policy reports");
    });

    const FAILURES = [
      {
        name: "an address without its final slash, on a host that does not redirect",
        host: { noRedirect: [COPY] },
        path: COPY,
        prepare: async () => {},
      },
      {
        name: "the page's script missing",
        host: {},
        path: `${COPY}/`,
        prepare: (folder) => rm(join(folder, served("page.js", folder))),
      },
    ];
    for (const row of FAILURES) {
      hosted(`${row.name}: the page says its files did not load`, row, async ({ host, open }) => {
        // The files the test took away are reported missing, by Chromium as the responses'
        // status and by Firefox as the elements that asked for them.
        expectProblem(
          /^error: Failed to load resource: the server responded with a status of 404 /,
        );
        expectProblem(/^error: <(?:link|script|img) [^>]*>(?:<\/script>)?$/);
        const folder = join(host.root, COPY);
        await cp(SITE, folder, { recursive: true });
        await row.prepare(folder);
        const tab = await open(`${host.url}${row.path}`, { ready: false });
        await tab.waitFor("the message that the files did not load", () => {
          const message = document.getElementById("stalled");
          return getComputedStyle(message).visibility === "visible" && message.checkVisibility();
        });
        assert.deepEqual(
          await tab.evaluate(() => {
            const message = document.getElementById("stalled");
            return {
              text: message.textContent,
              role: message.getAttribute("role"),
              ready: document.documentElement.dataset.ready ?? null,
            };
          }),
          { text: STALLED, role: "alert", ready: null },
        );
        if (engineName === "chromium")
          assert.equal(await tab.page.getByRole("alert").textContent(), STALLED);
      });
    }
  });
}
