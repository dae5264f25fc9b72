// What the page's tests share: Debian's Chromium, the built site served or opened from disk, and
// the page's controls found as a screen reader finds them, by role and accessible name.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:net";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, beforeEach, test as nodeTest } from "node:test";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { serve } from "../tools/serve.mjs";
import { siteFile } from "../tools/site-files.mjs";

export const SITE =
  process.env.PELMORO_SITE ?? new URL("../../build/web/site", import.meta.url).pathname;
export const CALC =
  process.env.PELMORO_CALC ??
  new URL("../../build/web/cli/pelmoro-calc.js", import.meta.url).pathname;
export const CHROMIUM = process.env.PELMORO_CHROMIUM ?? "/usr/bin/chromium";

// Without the background-networking flags Chromium keeps calling hosts a closed network refuses.
export const CHROMIUM_ARGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-dev-shm-usage",
];

// Every context of this browser is watched (watchContext) from its first page on.
export async function launch() {
  const browser = await chromium.launch({
    executablePath: CHROMIUM,
    args: CHROMIUM_ARGS,
    headless: true,
  });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => watchContext(await newContext(options));
  return browser;
}

// A browser with a fresh profile of its own, for what no context of a shared browser can do
// (install the page as an app: nothing installs from an incognito profile), watched like every
// other.
export async function launchPersistent(options = {}) {
  const profile = await mkdtemp(join(tmpdir(), "pelmoro-chromium-"));
  const removeProfile = () => rm(profile, { recursive: true, force: true });
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: CHROMIUM,
      args: CHROMIUM_ARGS,
      headless: true,
      ...options,
    });
  } catch (error) {
    await removeProfile();
    throw error;
  }
  watchContext(context);
  // The profile goes even when the browser would not close cleanly.
  return {
    context,
    close: async () => {
      try {
        await context.close();
      } finally {
        await removeProfile();
      }
    },
  };
}

// --- What every browser test shares: a clean console and a deadline ------------------------

// The console messages that mean a fault: errors, and warnings too (a deprecation warned of
// today is a page that stops working the day an engine drops it). playwright-core names a
// warning "warning", puppeteer-core "warn".
export const PROBLEM_TYPES = new Set(["error", "warning", "warn"]);

// What the pages the running test opened reported, the readers of records still inside a page
// (read before it closes), and what the test provokes on purpose.
const watched = { lines: [], readers: new Set(), provoked: [] };

export function reportProblems(lines) {
  watched.lines.push(...lines);
}

// Registers read (which resolves to a list of problems) for the end of the running test, and
// returns a function that reads it at once, for a page about to close; each reads only once.
export function watchRecord(read) {
  const reader = async () => {
    if (!watched.readers.delete(reader)) return;
    try {
      reportProblems(await read());
    } catch (error) {
      reportProblems([`its console could not be read: ${error.message}`]);
    }
  };
  watched.readers.add(reader);
  return reader;
}

// A console message the running test causes on purpose (a file it blocks), matched by pattern:
// accepted and printed, while any other still fails the test.
export function expectProblem(pattern) {
  watched.provoked.push(pattern);
}

const problemLine = (type, text, where) => `${type}: ${text}${where ? ` (${where})` : ""}`;

// Every page of a playwright-core context, and its workers, from their first message.
export function watchContext(context) {
  context.on("console", (message) => {
    if (PROBLEM_TYPES.has(message.type()))
      reportProblems([problemLine(message.type(), message.text(), message.location().url)]);
  });
  context.on("weberror", (error) => reportProblems([`uncaught: ${error.error()}`]));
  return context;
}

// A puppeteer-core page (Firefox ESR), from its first message.
export function watchPage(page) {
  page.on("console", (message) => {
    if (PROBLEM_TYPES.has(message.type()))
      reportProblems([problemLine(message.type(), message.text(), message.location()?.url)]);
  });
  page.on("pageerror", (error) => reportProblems([`uncaught: ${error}`]));
  return page;
}

// What a suite's deadline ends before the process does: browsers and displays that would
// otherwise outlive it. Whoever starts one adds its end here and takes it out once it ended.
export const endAtDeadline = new Set();

// Each browser test's own deadline, well inside the suite's, so that a hang fails it by name.
export const TEST_DEADLINE_MS = 180_000;

// node:test's test with the browser tests' deadline unless it sets its own.
export function test(name, options, fn) {
  if (typeof options === "function") return nodeTest(name, { timeout: TEST_DEADLINE_MS }, options);
  return nodeTest(name, { timeout: TEST_DEADLINE_MS, ...options }, fn);
}

// Called once at the top of every browser suite. After each test, every page it opened must have
// logged no error or warning, thrown nothing and broken no policy; and the suite as a whole has
// a deadline (PELMORO_SUITE_SECONDS, set by ctest a minute inside its own limit), which when
// it passes names the suite and the test that was running, and ends the run.
export function browserSuite(suite) {
  let running = null;
  const seconds = Number(process.env.PELMORO_SUITE_SECONDS ?? 1140);
  setTimeout(async () => {
    const during = running ? `while "${running}" ran` : "between tests";
    process.stderr.write(`${suite}: the suite's deadline of ${seconds} s passed ${during}\n`);
    // What would outlive this process (a display, a driver in a process group of its own) is
    // ended first, for as long as that takes up to half a minute.
    const ending = Promise.allSettled([...endAtDeadline].map((end) => end()));
    await Promise.race([ending, new Promise((done) => setTimeout(done, 30_000))]);
    process.exit(1);
  }, seconds * 1000).unref();
  beforeEach((t) => {
    running = t.name;
    watched.lines = [];
    watched.provoked = [];
  });
  afterEach(async (t) => {
    running = null;
    await Promise.all([...watched.readers].map((reader) => reader()));
    const { lines, provoked } = watched;
    watched.lines = [];
    watched.provoked = [];
    const isProvoked = (line) => provoked.some((pattern) => pattern.test(line));
    for (const line of lines.filter(isProvoked))
      process.stdout.write(`# ${suite}: ${t.name}: provoked by the test, accepted: ${line}\n`);
    assert.deepEqual(
      lines.filter((line) => !isProvoked(line)),
      [],
      `${suite}: ${t.name}: console errors, warnings, uncaught errors and policy reports`,
    );
  });
}

// A loopback port nothing listens on now, for a server or driver about to start.
export function freePort() {
  return new Promise((done, fail) => {
    const probe = createServer();
    probe.once("error", fail);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => done(port));
    });
  });
}

// Serves root (the built site unless told) on a free port; options as serve's.
export async function startServer(root = SITE, options = {}) {
  const server = await serve(root, 0, "127.0.0.1", options);
  const { port } = server.address();
  return {
    server,
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((done) => server.close(done)),
  };
}

// The name a site file (page.css) is served under, its content's hash in it.
export const served = (logical, site = SITE) => siteFile(site, logical);

// A site folder whose files were mended in place named again after their content, with the
// release's list written anew, as the build does: what a rebuilt site is.
export function reseal(site) {
  execFileSync("python3", [new URL("../tools/release.py", import.meta.url).pathname, site], {
    stdio: "inherit",
  });
}

export const fileUrl = () => pathToFileURL(join(SITE, "index.html")).href;

// Opens the page and waits until the core is loaded and the form takes commands.
// Playwright's own deadline for each wait and action (30 s by default), a minute for a machine
// busy with other work; a wait ends as soon as its event has happened.
export const WAIT_MS = 60_000;

export async function openPage(context, url) {
  const page = await context.newPage();
  page.setDefaultTimeout(WAIT_MS);
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
  return page;
}

// The window's controls by role and accessible name.
export const box = (page, name) => page.getByRole("textbox", { name, exact: true });
export const level = (page, name) => page.getByRole("spinbutton", { name, exact: true });
export const button = (page, name) => page.getByRole("button", { name, exact: true });

export const INPUTS = {
  metalStock: "Metallo posseduto",
  metalLevel: "Livello miniera di metallo",
  metalRequirement: "Metallo richiesto",
  crystalStock: "Cristallo posseduto",
  crystalLevel: "Livello miniera di cristallo",
  crystalRequirement: "Cristallo richiesto",
  deuteriumStock: "Deuterio posseduto",
  deuteriumLevel: "Livello miniera di deuterio",
  deuteriumRequirement: "Deuterio richiesto",
  temperature: "Temperatura massima (°C)",
};
// The ten inputs in pelmoro-calc's field order.
export const FIELD_NAMES = [
  INPUTS.metalStock,
  INPUTS.metalLevel,
  INPUTS.metalRequirement,
  INPUTS.crystalStock,
  INPUTS.crystalLevel,
  INPUTS.crystalRequirement,
  INPUTS.deuteriumStock,
  INPUTS.deuteriumLevel,
  INPUTS.deuteriumRequirement,
  INPUTS.temperature,
];
const RESOURCES = ["Metallo", "Cristallo", "Deuterio"];
// The nine results in pelmoro-calc's answer order: days, hours, minutes per resource.
export const RESULT_NAMES = RESOURCES.flatMap((r) => [`${r}: giorni`, `${r}: ore`, `${r}: minuti`]);

export function control(page, name) {
  return FIELD_NAMES.indexOf(name) % 3 === 1 ? level(page, name) : box(page, name);
}

// Fills the ten inputs from a pelmoro-calc line's fields (any text, as pasted).
export async function fillFields(page, fields) {
  await page.evaluate(
    ({ names, values }) => {
      const all = [...document.querySelectorAll("input")];
      names.forEach((name, index) => {
        all.find((input) => input.getAttribute("aria-label") === name).value = values[index];
      });
    },
    { names: FIELD_NAMES, values: fields },
  );
}

export async function results(page) {
  return Promise.all(RESULT_NAMES.map((name) => box(page, name).inputValue()));
}

// pelmoro-calc's answers to the lines, each TAB-separated like its own output.
export function calcAnswers(lines) {
  return new Promise((done, fail) => {
    const child = spawn(process.execPath, [CALC], { stdio: ["pipe", "pipe", "inherit"] });
    let output = "";
    child.stdout.setEncoding("utf-8");
    child.stdout.on("data", (chunk) => {
      output += chunk;
    });
    child.on("error", fail);
    child.on("close", () => done(output.split("\n").slice(0, lines.length)));
    child.stdin.end(lines.map((fields) => fields.join("\t") + "\n").join(""));
  });
}

// What axe-core finds against WCAG 2.2's A and AA rules on the page as it stands, one line per
// rule with the elements it names.
const AXE_SOURCE = await readFile(
  createRequire(import.meta.url).resolve("axe-core/axe.min.js"),
  "utf-8",
);
export async function axeViolations(page) {
  await page.evaluate(AXE_SOURCE);
  return page.evaluate(async () => {
    const result = await globalThis.axe.run(document, {
      runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"] },
    });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`);
  });
}
