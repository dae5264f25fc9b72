// The page in Debian's Firefox ESR at the player's text size, at the widths of the narrowest phones:
// the size Firefox's own settings set (a preference read at start, so one browser per size, each
// started in the same profile).
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe } from "node:test";
import puppeteer from "puppeteer-core";
import { FIREFOX } from "./engines.mjs";
import { NARROW_WIDTHS, TEXT_SIZES_PX, layoutProblems, showLongestInPage } from "./layout.mjs";
import { browserSuite, startServer, test, watchPage } from "./support.mjs";

browserSuite("web_phone_firefox");

let server;
// One profile for every size: Firefox starts in a profile it has started in before in about half
// the time (2.8 s against 5.3 s on two cores), and closes in a third. Each start finds only its
// own size's preferences: the ones Firefox saved from the last (prefs.js) go first.
let profile;
before(async () => {
  server = await startServer();
  profile = await mkdtemp(join(tmpdir(), "pelmoro-firefox-"));
});
after(async () => {
  await server?.close();
  if (profile) await rm(profile, { recursive: true, force: true });
});

describe("the player's text size from 16 to 32 px, Firefox ESR", () => {
  // The size Firefox's settings set, and once with its smallest size set as large too. That
  // holds every text at 32 px, also a 17-digit day count, which at 320 px less a classic scroll
  // bar leaves 308 px for 303 px of digits and a box's frame: only a page as wide as a phone's
  // overlay scroll bars leave it has the room.
  const ROWS = [
    ...TEXT_SIZES_PX.map((size) => ({
      name: `${size} px`,
      size,
      prefs: {},
      widths: NARROW_WIDTHS,
    })),
    {
      name: "32 px, at least 32 px",
      size: 32,
      prefs: { "font.minimum-size.x-western": 32 },
      widths: [360],
    },
  ];
  for (const row of ROWS) {
    describe(row.name, () => {
      let firefox;
      before(async () => {
        await rm(join(profile, "prefs.js"), { force: true });
        firefox = await puppeteer.launch({
          browser: "firefox",
          executablePath: FIREFOX,
          headless: true,
          userDataDir: profile,
          extraPrefsFirefox: { "font.size.variable.x-western": row.size, ...row.prefs },
          protocolTimeout: 60_000,
        });
      });
      after(async () => {
        await firefox?.close();
      });
      for (const width of row.widths) {
        test(`${width} px: nothing overlaps, nothing is cut, nothing scrolls sideways`, async () => {
          const page = watchPage(await firefox.newPage());
          await page.setViewport({ width, height: 740 });
          await page.goto(server.url);
          await page.waitForFunction(() => document.documentElement.dataset.ready === "true", {
            timeout: 60_000,
          });
          const shown = await page.evaluate(
            () => getComputedStyle(document.getElementById("mp")).fontSize,
          );
          assert.equal(shown, `${row.size}px`);
          await showLongestInPage(page);
          assert.deepEqual(await layoutProblems(page), []);
          await page.close();
        });
      }
    });
  }
});
