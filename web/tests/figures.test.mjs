// The page's figures, printed: the weight of the site, the time from a press of Ins to the
// painted results for the benchmark's worst input, the time to a usable Calcola on a slow CPU,
// and the four Lighthouse scores of the served page. Only the weight and the scores that do not hang on timing are held to their goals.
import assert from "node:assert/strict";
import { appendFileSync, writeFileSync } from "node:fs";
import { readdir, stat } from "node:fs/promises";
import { join } from "node:path";
import { after, before } from "node:test";
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import {
  CHROMIUM,
  CHROMIUM_ARGS,
  SITE,
  browserSuite,
  fillFields,
  launch,
  launchPersistent,
  openPage,
  results,
  startServer,
  test,
} from "./support.mjs";

browserSuite("web_figures");

// Each figure goes to the test's output and, for scripts/test to show, to PELMORO_FIGURES_FILE.
function report(line) {
  console.log(line);
  if (process.env.PELMORO_FIGURES_FILE)
    appendFileSync(process.env.PELMORO_FIGURES_FILE, `${line}\n`);
}

let server;
// The widest deficit at the slowest mines: the most passes a calculation can take.
const WORST = [
  ...["-2147483648", "1", "2147483647"],
  ...["-2147483648", "0", "2147483647"],
  ...["-2147483648", "1", "2147483647"],
  "639",
];
before(async () => {
  if (process.env.PELMORO_FIGURES_FILE) writeFileSync(process.env.PELMORO_FIGURES_FILE, "");
  server = await startServer();
});
after(async () => {
  await server?.close();
});

// Served, a player's browser downloads every file but core-inline.js (the service worker keeps
// them all); opened from disk, the page reads every file but core.wasm and the service worker's
// two. The goal holds for what is downloaded.
const FROM_DISK_ONLY = new Set(["core-inline.js"]);
const SERVED_ONLY = new Set(["core.wasm", "sw.js", "sw-files.js"]);

test("the site weighs at most 150 KB uncompressed, as a player downloads it", async () => {
  const names = await readdir(SITE);
  const sizes = {};
  for (const name of names) {
    sizes[name] = (await stat(join(SITE, name))).size;
    console.log(`  ${name.padEnd(22)} ${String(sizes[name]).padStart(7)} bytes`);
  }
  const weigh = (skipped) => {
    const kept = names.filter((name) => !skipped.has(name));
    const total = kept.reduce((sum, name) => sum + sizes[name], 0);
    return `${kept.length} files, ${total} bytes (${(total / 1024).toFixed(1)} KiB)`;
  };
  const served = names.filter((name) => !FROM_DISK_ONLY.has(name));
  const total = served.reduce((sum, name) => sum + sizes[name], 0);
  report(`the site served: ${weigh(FROM_DISK_ONLY)}; opened from disk: ${weigh(SERVED_ONLY)}`);
  assert.ok(total <= 150 * 1000, `${total} bytes`);
});

test("from a press of Ins to the painted results, for the benchmark's worst input", async () => {
  const browser = await launch();
  const page = await openPage(await browser.newContext(), server.url);
  await fillFields(page, WORST);
  await page.evaluate(() => {
    globalThis.paintTimes = [];
    window.addEventListener(
      "keydown",
      (event) => {
        if (event.key !== "Insert") return;
        const pressed = performance.now();
        // The frame's callbacks run before it is painted; a task queued from them runs after.
        requestAnimationFrame(() =>
          setTimeout(() => {
            globalThis.paintTimes.push(performance.now() - pressed);
          }),
        );
      },
      true,
    );
  });
  const rounds = 30;
  for (let round = 0; round < rounds; round += 1) {
    await page.keyboard.press("Insert");
    await page.waitForFunction((count) => globalThis.paintTimes.length === count, round + 1);
  }
  const shown = (await results(page)).join(" ");
  const times = (await page.evaluate(() => globalThis.paintTimes)).sort((a, b) => a - b);
  const calculation = await page.evaluate((texts) => {
    const byField = Object.fromEntries(
      PelmoroCalc.facts.fields.map((name, at) => [name, texts[at]]),
    );
    const started = performance.now();
    for (let i = 0; i < 100; i += 1) PelmoroCalc.calculate(byField);
    return (performance.now() - started) / 100;
  }, WORST);
  report(
    `worst input (${shown}): the calculation alone ${(calculation * 1000).toFixed(0)} us; ` +
      `Ins to painted results over ${rounds} presses: median ${times[rounds >> 1].toFixed(1)} ms, ` +
      `slowest ${times[rounds - 1].toFixed(1)} ms (one frame is 16.7 ms)`,
  );
  await browser.close();
});

// From the start of the navigation to a Calcola that calculates, with the CPU slowed four times
// (Lighthouse's mobile profile), in a fresh browser each round: the first visit (nothing cached)
// and the next one (the service worker's cache). The page marks the moment itself (data-ready),
// seen here by an observer installed before its scripts run, so polling adds nothing.
test("from the navigation to a usable Calcola, with the CPU slowed 4×", async () => {
  const rounds = 5;
  const times = { first: [], repeat: [] };
  for (let round = 0; round < rounds; round += 1) {
    const { context, close } = await launchPersistent();
    try {
      await context.addInitScript(() => {
        new MutationObserver((_, observer) => {
          if (document.documentElement?.dataset.ready !== "true") return;
          globalThis.usableAt = performance.now();
          observer.disconnect();
        }).observe(document, { attributes: true, subtree: true });
      });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      for (const visit of ["first", "repeat"]) {
        await page.goto(server.url);
        await page.waitForFunction(() => globalThis.usableAt !== undefined, null, {
          timeout: 60_000,
        });
        times[visit].push(await page.evaluate(() => globalThis.usableAt));
        if (visit === "first")
          await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      }
    } finally {
      await close();
    }
  }
  const median = (list) => list.sort((a, b) => a - b)[list.length >> 1].toFixed(0);
  report(
    `usable Calcola with the CPU slowed 4× (median of ${rounds}): first visit ` +
      `${median(times.first)} ms, next visit ${median(times.repeat)} ms`,
  );
});

test("Lighthouse: performance, accessibility, best practices and SEO of the served page", async () => {
  const chrome = await chromeLauncher.launch({
    chromePath: CHROMIUM,
    chromeFlags: ["--headless=new", ...CHROMIUM_ARGS],
  });
  try {
    const { lhr } = await lighthouse(server.url, {
      port: chrome.port,
      output: "json",
      logLevel: "error",
      onlyCategories: ["performance", "accessibility", "best-practices", "seo"],
    });
    const scores = Object.fromEntries(
      Object.entries(lhr.categories).map(([id, category]) => [
        id,
        Math.round(category.score * 100),
      ]),
    );
    report(
      `Lighthouse ${lhr.lighthouseVersion}: ` +
        Object.entries(scores)
          .map(([id, score]) => `${id} ${score}`)
          .join(", "),
    );
    for (const [id, category] of Object.entries(lhr.categories)) {
      for (const ref of category.auditRefs) {
        const audit = lhr.audits[ref.id];
        if (ref.weight > 0 && audit.score !== null && audit.score < 1)
          console.log(
            `  ${id}: ${audit.id} ${audit.score} ${audit.displayValue ?? ""} ` +
              JSON.stringify(audit.details?.items ?? []),
          );
      }
    }
    const work = lhr.audits["mainthread-work-breakdown"];
    console.log(
      `  main-thread work ${work.displayValue}: ` +
        (work.details?.items ?? [])
          .map((item) => `${item.groupLabel} ${Math.round(item.duration)} ms`)
          .join(", "),
    );
    for (const id of ["accessibility", "best-practices", "seo"]) assert.equal(scores[id], 100, id);
  } finally {
    await chrome.kill();
  }
});
