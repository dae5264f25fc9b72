// One way to drive the page in each of the three engines players have, all Debian's: Chromium
// (playwright-core), Firefox ESR (puppeteer-core over WebDriver BiDi) and WebKitGTK (its own W3C
// WebDriver server, WebKitWebDriver, driving MiniBrowser under a private Xvfb, through
// selenium-webdriver). A test written
// against a Tab runs unchanged in each. Every browser, server, display and profile an engine
// starts is ended and removed by its close(), which the tests call from after hooks and finally
// blocks, so a failing test ends quickly and leaves nothing behind.
import { spawn } from "node:child_process";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";
import puppeteer from "puppeteer-core";
import { Capabilities, Origin, WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";
import { waitForServer } from "selenium-webdriver/http/util.js";
import {
  CHROMIUM,
  CHROMIUM_ARGS,
  PROBLEM_TYPES,
  WAIT_MS,
  endAtDeadline,
  freePort,
  watchRecord,
} from "./support.mjs";

export const ENGINE_NAMES = ["chromium", "firefox", "webkit"];
export const FIREFOX = process.env.PELMORO_FIREFOX ?? "/usr/bin/firefox-esr";
export const MINIBROWSER =
  process.env.PELMORO_MINIBROWSER ?? "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// The player's language, as a BCP 47 tag: English unless a test asks for another. Another is
// given to each engine the way a player's desktop gives it, as the browser's language and as the
// locale of its environment (which is what WebKitGTK and Firefox's regional formats follow).
const DEFAULT_LOCALE = "en-US";
const localeEnvironment = (locale) => {
  if (locale === DEFAULT_LOCALE) return {};
  const posix = `${locale.replace("-", "_")}.UTF-8`;
  return { LANG: posix, LC_ALL: posix, LANGUAGE: locale.replace("-", "_") };
};

// What goes wrong in the page, kept where the test reads it back: installed before the page's own
// scripts run in the engines that can (Chromium, Firefox), and in WebKit, whose automation has no
// such hook and reports no console messages, as soon as the page is ready (its load is watched
// by consoleOnLoad instead).
const WATCH = `(() => {
  const seen = [];
  Object.defineProperty(globalThis, "__pelmoroProblems", { value: seen });
  document.addEventListener("securitypolicyviolation", (event) => {
    seen.push("CSP violation: " + event.violatedDirective + " " + event.blockedURI);
  }, true);
  addEventListener("error", (event) => {
    seen.push("error: " + (event.message || (event.target && event.target.outerHTML)));
  }, true);
  addEventListener("unhandledrejection", (event) => seen.push("rejection: " + event.reason));
})();`;

// WebKit's automation reports no console messages, so after load the page's own console.error
// and console.warn are kept too, beside what WATCH keeps; what WebKit itself logs while the page
// loads is read by consoleOnLoad.
const CONSOLE_WATCH = `(() => {
  for (const level of ["error", "warn"]) {
    const own = console[level];
    console[level] = function (...args) {
      globalThis.__pelmoroProblems.push(level + ": " + args.map(String).join(" "));
      return own.apply(this, args);
    };
  }
})();`;

// What the tests find controls by, in the page: the role and accessible name a screen reader
// computes for the page's elements (explicit roles and labels, else the element's own).
const HELPERS = `
  const roleOf = (element) => element.getAttribute("role") ?? ({
    INPUT: "textbox", TEXTAREA: "textbox", BUTTON: "button", DIALOG: "dialog", IMG: "img",
    H1: "heading", H2: "heading",
  })[element.tagName] ?? null;
  const nameOf = (element) => {
    if (!element) return "";
    if (element.hasAttribute("aria-label")) return element.getAttribute("aria-label");
    const by = element.getAttribute("aria-labelledby");
    if (by) return by.split(" ").map((id) => document.getElementById(id)?.textContent ?? "").join(" ");
    if (element.tagName === "IMG") return element.alt;
    return element.textContent.trim();
  };
  const shown = (element) => element.getClientRects().length > 0;
  // The one element on show with a role that needs no name (the live region).
  const only = (role) => {
    const found = [...document.querySelectorAll("*")].filter((e) => roleOf(e) === role && shown(e));
    if (found.length !== 1) throw new Error(found.length + " shown elements are " + role);
    return found[0];
  };
  const locate = (role, name) => {
    const found = [...document.querySelectorAll("*")]
      .filter((e) => roleOf(e) === role && nameOf(e) === name && shown(e));
    if (found.length !== 1) throw new Error(found.length + " shown elements are " + role + " '" + name + "'");
    return found[0];
  };
`;

// Runs fn(arg) in the page as an expression of the driver's own, which the page's policy does
// not govern (an eval inside the page would be refused, and reported).
function expression(fn, arg) {
  return `(() => { ${HELPERS}; return (${fn})(${JSON.stringify(arg ?? null)}); })()`;
}

// W3C WebDriver's key values, for the engines driven by WebDriver actions.
const KEY_VALUES = {
  Backspace: "\uE003",
  Tab: "\uE004",
  Enter: "\uE006",
  NumpadEnter: "\uE007",
  Shift: "\uE008",
  Control: "\uE009",
  Alt: "\uE00A",
  Escape: "\uE00C",
  Space: " ",
  End: "\uE010",
  Home: "\uE011",
  ArrowLeft: "\uE012",
  ArrowUp: "\uE013",
  ArrowRight: "\uE014",
  ArrowDown: "\uE015",
  Insert: "\uE016",
  Delete: "\uE017",
  F1: "\uE031",
  F4: "\uE034",
};
const keyValue = (key) => {
  const value = KEY_VALUES[key] ?? ([...key].length === 1 ? key : undefined);
  if (value === undefined) throw new Error(`no key ${key}`);
  return value;
};
// A chord such as "Shift+Insert" as one key action sequence: all down in order, up in reverse.
function chordActions(chord) {
  const keys = chord.split("+").map(keyValue);
  return [
    ...keys.map((value) => ({ type: "keyDown", value })),
    ...keys.reverse().map((value) => ({ type: "keyUp", value })),
  ];
}
const textActions = (text) =>
  [...text].flatMap((value) => [
    { type: "keyDown", value },
    { type: "keyUp", value },
  ]);
function clickActions(x, y, count) {
  const press = [
    { type: "pointerDown", button: 0 },
    { type: "pointerUp", button: 0 },
  ];
  return [
    { type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 },
    ...Array.from({ length: count }, () => press).flat(),
  ];
}

// A press of the primary button at x, y held for ms before its release, timed by the browser.
const holdActions = (x, y, ms) => [
  { type: "pointerMove", x: Math.round(x), y: Math.round(y), origin: "viewport", duration: 0 },
  { type: "pointerDown", button: 0 },
  { type: "pause", duration: ms },
  { type: "pointerUp", button: 0 },
];

// The longest any single wait may take before the test fails with what it was waiting for.
async function poll(what, check, timeoutMs = WAIT_MS) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${timeoutMs} ms for ${what}`);
    await new Promise((done) => setTimeout(done, 50));
  }
}

// What every engine's tab shares: controls by role and name, keys, clicks, the clipboard.
class Tab {
  constructor(engine) {
    this.engine = engine;
  }

  evaluate(fn, arg) {
    return this.run(expression(fn, arg));
  }

  waitFor(what, fn, arg) {
    return poll(what, () => this.evaluate(fn, arg));
  }

  // Loaded, the core ready and the form taking commands.
  async ready() {
    await this.waitFor(
      "the page to be ready",
      () => document.documentElement.dataset.ready === "true",
    );
    await this.afterReady?.();
  }

  focus(role, name) {
    return this.evaluate(([r, n]) => locate(r, n).focus(), [role, name]);
  }

  value(role, name) {
    return this.evaluate(([r, n]) => locate(r, n).value, [role, name]);
  }

  attribute(role, name, attribute) {
    return this.evaluate(([r, n, a]) => locate(r, n).getAttribute(a), [role, name, attribute]);
  }

  text(role, name) {
    return this.evaluate(([r, n]) => locate(r, n).textContent, [role, name]);
  }

  // A real press of the primary button at the middle of the control (count 2: a double click).
  async click(role, name, count = 1) {
    const { x, y } = await this.evaluate(
      ([r, n]) => {
        const element = locate(r, n);
        element.scrollIntoView({ block: "nearest", inline: "nearest" });
        const box = element.getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      },
      [role, name],
    );
    await this.clickAt(x, y, count);
  }

  // The focused element's accessible name.
  focusedName() {
    return this.evaluate(() => nameOf(document.activeElement));
  }

  // The name of the dialog on show, or null.
  openDialogName() {
    return this.evaluate(() => {
      const dialog = document.querySelector("dialog[open]");
      return dialog ? nameOf(dialog) : null;
    });
  }

  // Replaces the focused control's text with text, as a player does: select all, type.
  async retype(text) {
    await this.selectAll();
    if (text !== "") {
      await this.type(text);
      return;
    }
    await this.press("Delete");
    await this.waitFor("the text to be deleted", () => document.activeElement.value === "");
  }

  // Selects the focused control's whole text with the keyboard. The selection can land after
  // the key's events (WebKit's editing commands), so the next key waits for it.
  async selectAll() {
    await this.press("Control+A");
    await this.waitFor("the whole text to be selected", () => {
      const input = document.activeElement;
      return input.selectionStart === 0 && input.selectionEnd === input.value.length;
    });
  }

  // Pastes text into the focused control by the keyboard, through the system's clipboard, and
  // waits for the text to land (a paste can come after the key's events).
  async paste(text) {
    await this.setClipboard(text);
    await this.evaluate(() => {
      globalThis.__pelmoroPasted = false;
      document.activeElement.addEventListener("input", (event) => {
        if (event.inputType === "insertFromPaste") globalThis.__pelmoroPasted = true;
      });
    });
    await this.press("Control+V");
    await this.waitFor("the pasted text", () => globalThis.__pelmoroPasted);
  }

  // Console errors, page errors and policy reports seen so far.
  async problems() {
    const inPage = await this.evaluate(() => [...(globalThis.__pelmoroProblems ?? [])]);
    return [...this.seen, ...inPage];
  }
}

// --- Chromium: playwright-core ------------------------------------------------------------

// A tab over a driver's page object: playwright-core's and puppeteer-core's have the same
// evaluate, goto, reload and error events.
class PageTab extends Tab {
  constructor(engine, page, ownClose) {
    super(engine);
    this.page = page;
    this.close = ownClose;
    this.seen = [];
    page.on("pageerror", (error) => this.seen.push(String(error)));
    page.on("console", (message) => {
      if (PROBLEM_TYPES.has(message.type())) this.seen.push(`${message.type()}: ${message.text()}`);
    });
  }

  run(source) {
    return this.page.evaluate(source);
  }
  async goto(url) {
    await this.page.goto(url);
  }
  async reload() {
    await this.page.reload();
  }
  setClipboard(text) {
    return this.page.evaluate((t) => navigator.clipboard.writeText(t), text);
  }
}

class ChromiumTab extends PageTab {
  static async open(engine, context, ownClose) {
    await context.addInitScript({ content: WATCH });
    const tab = new ChromiumTab(engine, await context.newPage(), ownClose);
    tab.page.setDefaultTimeout(WAIT_MS);
    tab.context = context;
    return tab;
  }

  press(chord) {
    return this.page.keyboard.press(chord);
  }
  type(text) {
    return this.page.keyboard.type(text);
  }
  clickAt(x, y, count) {
    return this.page.mouse.click(x, y, { clickCount: count });
  }
  async holdAt(x, y, ms) {
    await this.page.mouse.move(x, y);
    await this.page.mouse.down();
    await new Promise((done) => setTimeout(done, ms));
    await this.page.mouse.up();
  }
}

async function startChromium(locale, { serviceWorkers }) {
  const args = locale === DEFAULT_LOCALE ? CHROMIUM_ARGS : [...CHROMIUM_ARGS, `--lang=${locale}`];
  const env = { ...process.env, ...localeEnvironment(locale) };
  const browser = await chromium.launch({ executablePath: CHROMIUM, args, env, headless: true });
  const engine = { name: "chromium" };
  const options = {
    locale,
    permissions: ["clipboard-read", "clipboard-write"],
    ...(serviceWorkers ? {} : { serviceWorkers: "block" }),
  };
  engine.open = async () => {
    const context = await browser.newContext(options);
    return ChromiumTab.open(engine, context, () => context.close());
  };
  // A context keeps nothing of another's: no service workers, caches or storage.
  engine.openOwnProfile = engine.open;
  engine.close = () => browser.close();
  return engine;
}

// --- Firefox ESR: puppeteer-core over WebDriver BiDi -----------------------------------------

// The page's clipboard without a user's gesture, for the tests to put texts on it; the page's
// language from the player's, and its number formats from the environment's locale (Debian's
// Firefox carries only its English interface, so the requested locale alone would leave them
// English).
const firefoxPrefs = (locale, serviceWorkers) => ({
  "dom.events.testing.asyncClipboard": true,
  ...(serviceWorkers ? {} : { "dom.serviceWorkers.enabled": false }),
  "intl.locale.requested": locale,
  ...(locale === DEFAULT_LOCALE
    ? {}
    : {
        "intl.accept_languages": `${locale}, ${locale.split("-")[0]}`,
        "intl.regional_prefs.use_os_locales": true,
      }),
});

async function launchFirefox(profile, locale, serviceWorkers) {
  return puppeteer.launch({
    browser: "firefox",
    executablePath: FIREFOX,
    headless: true,
    userDataDir: profile,
    extraPrefsFirefox: firefoxPrefs(locale, serviceWorkers),
    env: { ...process.env, ...localeEnvironment(locale) },
    protocolTimeout: 60_000,
  });
}

class FirefoxTab extends PageTab {
  static async open(engine, context, ownClose) {
    const tab = new FirefoxTab(engine, await context.newPage(), ownClose);
    tab.page.setDefaultTimeout(WAIT_MS);
    await tab.page.evaluateOnNewDocument(WATCH);
    return tab;
  }

  actions(type, list) {
    return this.page.mainFrame().browsingContext.performActions([
      {
        type,
        id: type === "key" ? "keys" : "mouse",
        ...(type === "pointer" ? { parameters: { pointerType: "mouse" } } : {}),
        actions: list,
      },
    ]);
  }
  press(chord) {
    return this.actions("key", chordActions(chord));
  }
  type(text) {
    return this.actions("key", textActions(text));
  }
  clickAt(x, y, count) {
    return this.actions("pointer", clickActions(x, y, count));
  }
  holdAt(x, y, ms) {
    return this.actions("pointer", holdActions(x, y, ms));
  }
}

async function startFirefox(locale, { serviceWorkers }) {
  const profile = await mkdtemp(join(tmpdir(), "pelmoro-firefox-"));
  let browser;
  try {
    browser = await launchFirefox(profile, locale, serviceWorkers);
  } catch (error) {
    await rm(profile, { recursive: true, force: true });
    throw error;
  }
  const engine = { name: "firefox" };
  engine.open = async () => {
    const context = await browser.createBrowserContext();
    return FirefoxTab.open(engine, context, () => context.close());
  };
  // A context keeps nothing of another's: no service workers, caches or storage.
  engine.openOwnProfile = engine.open;
  engine.close = async () => {
    try {
      await browser.close();
    } finally {
      await rm(profile, { recursive: true, force: true });
    }
  };
  return engine;
}

// --- WebKitGTK: WebKitWebDriver and MiniBrowser under Xvfb -----------------------------------

// A display of its own: Xvfb picks a free number and writes it to the descriptor it is given.
async function startXvfb() {
  const xvfb = spawn(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"], detached: true },
  );
  const display = await new Promise((done, fail) => {
    let text = "";
    const timer = setTimeout(() => fail(new Error("Xvfb gave no display")), WAIT_MS);
    xvfb.once("error", fail);
    xvfb.once("exit", (code) => fail(new Error(`Xvfb ended with ${code}`)));
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) {
        clearTimeout(timer);
        done(`:${text.trim()}`);
      }
    });
  });
  return { display, stop: () => stopGroup(xvfb) };
}

// Ends a child spawned with detached: true together with every process it started (a browser's
// web and network processes), which are in its process group.
function stopGroup(child) {
  const signal = (name) => {
    try {
      process.kill(-child.pid, name);
    } catch {
      // The group has ended already.
    }
  };
  return new Promise((done) => {
    const timer = setTimeout(() => signal("SIGKILL"), 5000);
    const finish = () => {
      clearTimeout(timer);
      signal("SIGKILL");
      done();
    };
    if (child.exitCode !== null || child.signalCode !== null) finish();
    else child.once("exit", finish);
    signal("SIGTERM");
  });
}

// The shared action lists (chordActions, textActions, clickActions, holdActions) through selenium's action
// builder, one input source each, sent without pauses to keep sources in step.
function seleniumActions(driver, list) {
  const actions = driver.actions({ async: true });
  for (const action of list) {
    if (action.type === "keyDown") actions.keyDown(action.value);
    else if (action.type === "keyUp") actions.keyUp(action.value);
    else if (action.type === "pointerDown") actions.press(action.button);
    else if (action.type === "pointerUp") actions.release(action.button);
    else if (action.type === "pause") actions.pause(action.duration);
    else if (action.type === "pointerMove") {
      const { x, y, duration } = action;
      actions.move({ x, y, duration, origin: Origin.VIEWPORT });
    } else throw new Error(`no selenium action for ${action.type}`);
  }
  return actions.perform();
}

class WebKitTab extends Tab {
  run(source) {
    return this.driver.executeScript(`return ${source};`);
  }
  // What cannot be installed before the page's scripts is installed as soon as it is ready:
  // the page's own errors and policy reports while it is used, and a count of the events the
  // page has handled, for the test to wait on. WebKit's actions return before the page has seen
  // their events, and a key's text can land after its key-up (the input method answers later).
  async afterReady() {
    await this.run(`(() => {
      if (globalThis.__pelmoroHandled) return;
      ${WATCH}
      ${CONSOLE_WATCH}
      const handled = { keyup: 0, pointerup: 0, beforeinput: 0 };
      Object.defineProperty(globalThis, "__pelmoroHandled", { value: handled });
      for (const kind of Object.keys(handled)) addEventListener(kind, () => { handled[kind] += 1; }, true);
    })()`);
  }
  // Sends, then waits until the page has handled counts[kind] more events of each kind.
  async handled(counts, send) {
    const read = () =>
      this.run(`globalThis.__pelmoroHandled ? { ...globalThis.__pelmoroHandled } : null`);
    const before = await read();
    await send();
    if (!before) return;
    const what = Object.entries(counts)
      .map(([kind, count]) => `${count} ${kind}`)
      .join(", ");
    await poll(`the page to handle ${what}`, async () => {
      const now = await read();
      return (
        !now || Object.entries(counts).every(([kind, count]) => now[kind] >= before[kind] + count)
      );
    });
  }

  goto(url) {
    return this.driver.get(url);
  }
  reload() {
    return this.driver.navigate().refresh();
  }
  pressByDriver(chord) {
    const actions = chordActions(chord);
    return this.handled({ keyup: actions.length / 2 }, () => seleniumActions(this.driver, actions));
  }
  // Each character typed into a text box asks to go in (beforeinput), whether it is let in or not.
  type(text) {
    const count = [...text].length;
    return this.handled({ keyup: count, beforeinput: count }, () =>
      seleniumActions(this.driver, textActions(text)),
    );
  }
  clickAt(x, y, count) {
    return this.handled({ pointerup: count }, () =>
      seleniumActions(this.driver, clickActions(x, y, count)),
    );
  }
  holdAt(x, y, ms) {
    return this.handled({ pointerup: 1 }, () =>
      seleniumActions(this.driver, holdActions(x, y, ms)),
    );
  }
  // The X clipboard: WebKit's own clipboard interface would need a setting and turns U+00A0
  // into a space. xclip stays in the background as the selection's owner until the next text
  // takes its place or the display ends; the text is read back before it is pasted, so the
  // paste cannot come before xclip owns the clipboard.
  async setClipboard(text) {
    const env = { ...process.env, DISPLAY: this.engine.display };
    // Putting in: xclip's background owner must not hold a pipe of ours, or it never closes.
    const put = () =>
      new Promise((done, fail) => {
        const child = spawn("xclip", ["-selection", "clipboard", "-i"], {
          env,
          stdio: ["pipe", "ignore", "ignore"],
        });
        child.once("error", fail);
        child.once("exit", (code) =>
          code === 0 ? done() : fail(new Error(`xclip ended with ${code}`)),
        );
        child.stdin.end(text);
      });
    const read = () =>
      new Promise((done, fail) => {
        const child = spawn("xclip", ["-selection", "clipboard", "-o"], {
          env,
          stdio: ["ignore", "pipe", "ignore"],
        });
        let output = "";
        child.stdout.setEncoding("utf-8");
        child.stdout.on("data", (chunk) => {
          output += chunk;
        });
        child.once("error", fail);
        child.once("close", () => done(output));
      });
    await put();
    await poll("the X clipboard to hold the text", async () => (await read()) === text);
  }

  // The keypad's Enter: WebKit's WebDriver gives both Enter keys the same code, so this one is
  // a real X key, sent to the browser's window.
  async press(chord) {
    if (chord !== "NumpadEnter") return this.pressByDriver(chord);
    const env = { ...process.env, DISPLAY: this.engine.display };
    await this.handled(
      { keyup: 1 },
      () =>
        new Promise((done, fail) => {
          const child = spawn(
            "xdotool",
            [
              "search",
              "--sync",
              "--onlyvisible",
              "--class",
              "MiniBrowser",
              "windowfocus",
              "--sync",
              "key",
              "KP_Enter",
            ],
            { env, stdio: "ignore" },
          );
          child.once("error", fail);
          child.once("exit", (code) =>
            code === 0 ? done() : fail(new Error(`xdotool ended with ${code}`)),
          );
        }),
    );
  }
}

// What a page can leave behind in its browser for the next one: run in the page before it goes.
const FORGET = `return (async () => {
  try {
    localStorage.clear();
    sessionStorage.clear();
  } catch {
    // A page from disk may have no storage.
  }
  if (globalThis.navigator.serviceWorker) {
    for (const registration of await navigator.serviceWorker.getRegistrations())
      await registration.unregister();
  }
  if (globalThis.caches) {
    for (const key of await caches.keys()) await caches.delete(key);
  }
  return true;
})();`;

// MiniBrowser's toolbar holds a window to about 447 px unless the style lets it narrow.
const NARROW_GTK_STYLE = "window, headerbar, box, entry, button { min-width: 0; }\n";

// Removes a folder a browser wrote, also while one of its helpers is still letting go of it.
const removeFolder = (folder) =>
  rm(folder, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });

// WebKitGTK takes the page's language from the C library's locale, so another than English must
// exist: compiled from Debian's locale sources into the browser's own folder (LOCPATH), with no
// change to the machine's.
async function compileLocale(locale, folder) {
  if (locale === DEFAULT_LOCALE) return {};
  const { LANG } = localeEnvironment(locale);
  await mkdir(folder, { recursive: true });
  await new Promise((done, fail) => {
    const child = spawn(
      "localedef",
      ["-i", locale.replace("-", "_"), "-f", "UTF-8", join(folder, LANG)],
      { stdio: ["ignore", "ignore", "pipe"] },
    );
    let output = "";
    child.stderr.on("data", (chunk) => (output += chunk));
    child.once("error", fail);
    child.once("exit", (code) =>
      code === 0 ? done() : fail(new Error(`localedef ended with ${code}: ${output}`)),
    );
  });
  return { LOCPATH: folder };
}

async function startWebKit(locale) {
  const home = await mkdtemp(join(tmpdir(), "pelmoro-webkit-"));
  let xvfb;
  let driver;
  const stop = async () => {
    try {
      if (driver) await stopGroup(driver);
      if (xvfb) await xvfb.stop();
    } finally {
      await removeFolder(home);
    }
  };
  try {
    xvfb = await startXvfb();
    await mkdir(join(home, "config", "gtk-3.0"), { recursive: true });
    await writeFile(join(home, "config", "gtk-3.0", "gtk.css"), NARROW_GTK_STYLE);
    const env = {
      ...process.env,
      DISPLAY: xvfb.display,
      HOME: home,
      XDG_CONFIG_HOME: join(home, "config"),
      XDG_DATA_HOME: join(home, "data"),
      XDG_CACHE_HOME: join(home, "cache"),
      ...localeEnvironment(locale),
      ...(await compileLocale(locale, join(home, "locale"))),
      GTK_USE_PORTAL: "0",
      NO_AT_BRIDGE: "1",
      // No session bus: GLib would otherwise start one for the display, with portals that
      // outlive the browser and hold a mount in the folder.
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${join(home, "no-bus")}`,
    };
    const port = await freePort();
    driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore", detached: true });
    const server = `http://127.0.0.1:${port}`;
    await waitForServer(server, WAIT_MS);
    const engine = { name: "webkit", display: xvfb.display };
    // The server is ours and already running: a session is asked of it straight, never through
    // selenium's Builder, which would look for (or fetch) a driver of its own. Each session is a
    // MiniBrowser of its own, with nothing kept after it.
    const newSession = async () => {
      const capabilities = new Capabilities({
        timeouts: { pageLoad: 30_000, script: 30_000 },
        "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation"] },
      });
      const driver = WebDriver.createSession(new Executor(new HttpClient(server)), capabilities);
      await driver.getSession();
      return driver;
    };
    const tabOn = (driver, close) => {
      const tab = new WebKitTab(engine);
      tab.seen = [];
      tab.driver = driver;
      tab.close = close;
      return tab;
    };
    // The tests that need no profile of their own share one browser, which takes seconds to
    // start on a busy machine. When a test is done with it, the page is emptied of what it
    // could leave for the next (service workers, their caches, storage, cookies) and made
    // blank; a browser that cannot be emptied is ended, and the next test gets a new one.
    let shared = null;
    const forget = async (driver) => {
      try {
        await driver.executeScript(FORGET);
        // A page from disk has no cookies to delete, and WebKit may refuse to try.
        await driver
          .manage()
          .deleteAllCookies()
          .catch(() => {});
        await driver.get("about:blank");
      } catch {
        if (shared === driver) shared = null;
        await driver.quit().catch(() => {});
      }
    };
    engine.open = async () => {
      shared ??= await newSession();
      const driver = shared;
      return tabOn(driver, () => forget(driver));
    };
    // WebKitWebDriver holds one session at a time: the shared one ends first.
    engine.openOwnProfile = async () => {
      const last = shared;
      shared = null;
      await last?.quit();
      const driver = await newSession();
      return tabOn(driver, () => driver.quit());
    };
    // Under automation WebKit writes no console message anywhere, so the page's load is watched
    // in a MiniBrowser of its own that writes them out (on its standard error): the console
    // errors and warnings logged from its start until loaded() resolves and a second after.
    engine.consoleOnLoad = async (url, loaded) => {
      // A private window would write nothing; this one keeps its data in a folder of its own.
      const own = await mkdtemp(join(tmpdir(), "pelmoro-webkit-"));
      try {
        const browser = spawn(
          MINIBROWSER,
          ["--enable-write-console-messages-to-stdout=true", url],
          {
            env: {
              ...env,
              HOME: own,
              XDG_DATA_HOME: join(own, "data"),
              XDG_CACHE_HOME: join(own, "cache"),
            },
            stdio: ["ignore", "ignore", "pipe"],
            detached: true,
          },
        );
        let output = "";
        browser.stderr.setEncoding("utf-8");
        browser.stderr.on("data", (chunk) => {
          output += chunk;
        });
        const closed = new Promise((done) => browser.stderr.once("close", done));
        try {
          await loaded();
          await new Promise((done) => setTimeout(done, 1000));
        } finally {
          await stopGroup(browser);
        }
        await closed;
        return output.split("\n").filter((line) => /\bCONSOLE\b.*\b(ERROR|WARN)/.test(line));
      } finally {
        await removeFolder(own);
      }
    };
    engine.close = async () => {
      try {
        await shared?.quit();
      } finally {
        await stop();
      }
    };
    return engine;
  } catch (error) {
    await stop();
    throw error;
  }
}

const STARTERS = { chromium: startChromium, firefox: startFirefox, webkit: startWebKit };

// Starts an engine whose pages take the player's language to be locale (English by default);
// with serviceWorkers false its pages register none, as where a browser or its policy has them
// off (Chromium and Firefox only). A suite's deadline ends it too.
export async function startEngine(name, { locale = DEFAULT_LOCALE, serviceWorkers = true } = {}) {
  const engine = await STARTERS[name](locale, { serviceWorkers });
  const close = engine.close;
  engine.close = async () => {
    endAtDeadline.delete(engine.close);
    await close();
  };
  endAtDeadline.add(engine.close);
  return engine;
}

// tab, whose page's reports are read for the running test's console check (support.mjs's
// browserSuite) as it closes.
export function watchTab(tab) {
  const read = watchRecord(() => tab.problems());
  const close = tab.close;
  tab.close = async () => {
    try {
      await read();
    } finally {
      await close.call(tab);
    }
  };
  return tab;
}

// Opens url in a fresh tab and waits until the form takes commands. What its page reports is
// read for the running test's console check (support.mjs's browserSuite) as the tab closes.
// With ownProfile the tab shares nothing with an earlier test's: a context is that already in
// Chromium and Firefox, and WebKit's shared MiniBrowser gives way to one of its own.
export async function openTab(engine, url, { ownProfile = false } = {}) {
  const tab = watchTab(await (ownProfile ? engine.openOwnProfile() : engine.open()));
  try {
    await tab.goto(url);
    await tab.ready();
    return tab;
  } catch (error) {
    await tab.close();
    throw error;
  }
}
