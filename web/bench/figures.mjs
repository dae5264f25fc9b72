// The page's figures, and whether they meet their goals: the weight of the site as a player
// downloads it, the time from a press of Ins to the painted results for the worst input, the
// time from the navigation to a usable Calcola with the CPU slowed four times (Lighthouse's
// mobile profile), first visit and repeat visit, and the four Lighthouse scores of the served
// page. A benchmark, not a test: its times hang on the machine, so it runs on its own
// (bench/web.sh), and exits with 1 when a goal is missed.
//   node bench/figures.mjs [rounds of the usable-Calcola figure, default 5]
import { readdir, stat } from "node:fs/promises";
import { join } from "node:path";
import * as chromeLauncher from "chrome-launcher";
import lighthouse from "lighthouse";
import { logicalName } from "../tools/site-files.mjs";
import {
  CHROMIUM,
  CHROMIUM_ARGS,
  PROBLEM_TYPES,
  SITE,
  fillFields,
  launch,
  launchPersistent,
  openPage,
  results,
  startServer,
} from "../tests/support.mjs";

const ROUNDS = Number(process.argv[2] ?? 5);
if (!Number.isInteger(ROUNDS) || ROUNDS < 1) throw new Error("usage: figures.mjs [rounds]");

// The goals: the site's weight as downloaded, and a usable Calcola on a slow phone, in every
// round, the first visit (nothing cached) and the repeat visit (the service worker's cache).
const GOALS = { bytes: 150 * 1000, firstMs: 1000, repeatMs: 500, scores: 100 };
const missed = [];
function check(ok, what) {
  if (!ok) missed.push(what);
}

// The widest deficit at the slowest mines: the most passes a calculation can take.
const WORST = [
  ...["-2147483648", "1", "2147483647"],
  ...["-2147483648", "0", "2147483647"],
  ...["-2147483648", "1", "2147483647"],
  "639",
];

// Served, a player's browser downloads every file but core-inline.js (the service worker keeps
// them all); opened from disk, the page reads every file but core.wasm and the service worker's
// two. The goal holds for what is downloaded.
const FROM_DISK_ONLY = new Set(["core-inline.js"]);
const SERVED_ONLY = new Set(["core.wasm", "sw.js", "sw-files.js"]);

async function weight() {
  const names = await readdir(SITE);
  const sizes = {};
  for (const name of names) {
    sizes[name] = (await stat(join(SITE, name))).size;
    console.log(`  ${name.padEnd(22)} ${String(sizes[name]).padStart(7)} bytes`);
  }
  const sum = (skipped) => {
    const kept = names.filter((name) => !skipped.has(logicalName(name)));
    return [kept.length, kept.reduce((total, name) => total + sizes[name], 0)];
  };
  const shown = ([files, bytes]) =>
    `${files} files, ${bytes} bytes (${(bytes / 1024).toFixed(1)} KiB)`;
  const served = sum(FROM_DISK_ONLY);
  console.log(`the site served: ${shown(served)}; opened from disk: ${shown(sum(SERVED_ONLY))}`);
  check(served[1] <= GOALS.bytes, `the site served weighs ${served[1]} bytes`);
}

async function insToPainted(server) {
  const browser = await launch();
  try {
    const context = await browser.newContext();
    // What the page says of itself in the console, from its first message.
    const problems = [];
    context.on("console", (message) => {
      if (PROBLEM_TYPES.has(message.type())) problems.push(`${message.type()}: ${message.text()}`);
    });
    context.on("weberror", (error) => problems.push(`uncaught: ${error.error()}`));
    const page = await openPage(context, server.url);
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
    const presses = 30;
    for (let press = 0; press < presses; press += 1) {
      await page.keyboard.press("Insert");
      await page.waitForFunction((count) => globalThis.paintTimes.length === count, press + 1);
    }
    const shown = (await results(page)).join(" ");
    const times = (await page.evaluate(() => globalThis.paintTimes)).sort((a, b) => a - b);
    // Calcola's handler runs at once on a click: the calculation and its results written, before
    // any paint.
    const calculation = await page.evaluate(() => {
      const calcola = document.getElementById("XiButton1");
      const started = performance.now();
      for (let i = 0; i < 100; i += 1) calcola.click();
      return (performance.now() - started) / 100;
    });
    console.log(
      `worst input (${shown}): Calcola's own work ${(calculation * 1000).toFixed(0)} us; ` +
        `Ins to painted results over ${presses} presses: median ${times[presses >> 1].toFixed(1)} ms, ` +
        `slowest ${times[presses - 1].toFixed(1)} ms (one frame is 16.7 ms)`,
    );
    check(problems.length === 0, `the page reported ${problems.join("; ")}`);
  } finally {
    await browser.close();
  }
}

// Runs during() with Chromium's tracing on; resolves to its result and the trace's events.
async function traced(cdp, during) {
  const events = [];
  const collect = ({ value }) => events.push(...value);
  cdp.on("Tracing.dataCollected", collect);
  await cdp.send("Tracing.start", {
    categories: "toplevel,devtools.timeline,blink.user_timing",
    transferMode: "ReportEvents",
  });
  const result = await during();
  const complete = new Promise((done) => cdp.once("Tracing.tracingComplete", done));
  await cdp.send("Tracing.end");
  await complete;
  cdp.off("Tracing.dataCollected", collect);
  return { result, events };
}

// The time the page's main thread ran (its CPU time, not the clock's: on a busy machine the
// clock also counts the time other programs had the core) from the start of the navigation to
// url until usableMs later.
function mainThreadMs(events, url, usableMs) {
  const start = events
    .filter(
      (event) =>
        event.name === "navigationStart" &&
        event.args?.data?.isLoadingMainFrame &&
        event.args.data.documentLoaderURL?.startsWith(url),
    )
    .at(-1);
  if (!start) return NaN;
  const end = start.ts + usableMs * 1000;
  const tasks = events.filter(
    (event) =>
      event.pid === start.pid &&
      event.tid === start.tid &&
      event.ph === "X" &&
      event.name === "ThreadControllerImpl::RunTask" &&
      event.ts >= start.ts &&
      event.ts < end,
  );
  return tasks.reduce((sum, task) => sum + (task.tdur ?? task.dur), 0) / 1000;
}

// From the start of the navigation to a Calcola that calculates, with the CPU slowed four times,
// in a fresh browser each round: the first visit, then the repeat visit. The page marks the moment
// itself (data-ready), seen by an observer installed before its scripts run. The wait for it is
// one evaluation of the observer's promise over CDP: a wait of Playwright's own would first load
// its helper script into the page, which took over 100 ms of the slowed main thread in the
// middle of the page's start. One more round, traced and not counted, measures the main thread's
// own time, which hangs far less on how busy the machine is.
async function usableCalcola(server) {
  const times = { first: [], repeat: [] };
  const steps = { first: [], repeat: [] };
  const mainThread = {};
  for (let round = 0; round <= ROUNDS; round += 1) {
    const tracing = round === ROUNDS;
    const { context, close } = await launchPersistent();
    try {
      await context.addInitScript(() => {
        globalThis.pelmoroUsable = new Promise((done) => {
          new MutationObserver((_, observer) => {
            if (document.documentElement?.dataset.ready !== "true") return;
            observer.disconnect();
            done(performance.now());
          }).observe(document, { attributes: true, subtree: true });
        });
      });
      const page = await context.newPage();
      const cdp = await context.newCDPSession(page);
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      for (const visit of ["first", "repeat"]) {
        const visitPage = async () => {
          await page.goto(server.url, { timeout: 60_000 });
          const { result, exceptionDetails } = await cdp.send("Runtime.evaluate", {
            expression: "globalThis.pelmoroUsable",
            awaitPromise: true,
            returnByValue: true,
            timeout: 60_000,
          });
          if (exceptionDetails) throw new Error(exceptionDetails.text);
          return result.value;
        };
        if (tracing) {
          const { result: usableMs, events } = await traced(cdp, visitPage);
          mainThread[visit] = mainThreadMs(events, server.url, usableMs);
          if (visit === "first")
            await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
          continue;
        }
        times[visit].push(await visitPage());
        // Where the time went, read once the page is usable, so the reading costs it nothing.
        steps[visit].push(
          await page.evaluate(() => {
            const [navigation] = performance.getEntriesByType("navigation");
            // A file under its served name, which carries its content's hash (page.0123456789ab.css).
            const file = (name) => {
              const [stem, ext] = name.split(".");
              const served = new RegExp(`/${stem}(\\.[0-9a-f]{12})?\\.${ext}$`);
              return performance
                .getEntriesByType("resource")
                .find((entry) => served.test(new URL(entry.name).pathname));
            };
            const wasm = file("core.wasm");
            return {
              html: navigation.responseEnd,
              css: file("page.css")?.responseEnd ?? NaN,
              parsed: navigation.domInteractive,
              painted: performance.getEntriesByName("first-contentful-paint")[0]?.startTime ?? NaN,
              scripts: navigation.domContentLoadedEventStart,
              wasmAsked: wasm?.startTime ?? NaN,
              wasmHere: wasm?.responseEnd ?? NaN,
            };
          }),
        );
        // The repeat visit is the service worker's: it must have installed first.
        if (visit === "first")
          await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      }
    } finally {
      await close();
    }
  }
  const listed = (list) => list.map((ms) => ms.toFixed(0)).join(", ");
  const median = (list) => [...list].sort((a, b) => a - b)[list.length >> 1].toFixed(0);
  console.log(
    `usable Calcola with the CPU slowed 4× over ${ROUNDS} rounds: first visit median ` +
      `${median(times.first)} ms (${listed(times.first)}), repeat visit median ` +
      `${median(times.repeat)} ms (${listed(times.repeat)})`,
  );
  for (const visit of ["first", "repeat"]) {
    const of = (step) => median(steps[visit].map((at) => at[step]));
    console.log(
      `  ${visit} visit, medians: the document ${of("html")} ms, page.css ${of("css")} ms, ` +
        `parsed ${of("parsed")} ms, first paint ${of("painted")} ms, the scripts run by ` +
        `${of("scripts")} ms, core.wasm asked for at ${of("wasmAsked")} ms and there at ` +
        `${of("wasmHere")} ms, usable at ${median(times[visit])} ms; the main thread's own ` +
        `time until then, in a traced round: ${mainThread[visit].toFixed(0)} ms`,
    );
  }
  check(
    times.first.every((ms) => ms <= GOALS.firstMs),
    `a first visit took more than ${GOALS.firstMs} ms`,
  );
  check(
    times.repeat.every((ms) => ms <= GOALS.repeatMs),
    `a repeat visit took more than ${GOALS.repeatMs} ms`,
  );
}

async function lighthouseScores(server) {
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
    console.log(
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
    // The performance score hangs on the machine's speed; the others do not.
    for (const id of ["accessibility", "best-practices", "seo"])
      check(scores[id] === GOALS.scores, `Lighthouse ${id} ${scores[id]}`);
  } finally {
    await chrome.kill();
  }
}

const server = await startServer();
try {
  await weight();
  await insToPainted(server);
  await usableCalcola(server);
  await lighthouseScores(server);
} finally {
  await server.close();
}
if (missed.length > 0) {
  console.log(`goals missed: ${missed.join("; ")}`);
  process.exit(1);
}
console.log("every goal met");
// Lighthouse's and the browsers' handles would keep node alive a while longer.
process.exit(0);
