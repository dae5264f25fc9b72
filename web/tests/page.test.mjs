// What only Debian's Chromium can show of the page: a held arrow's timing, a megabyte pasted,
// installing as an app, reloading with the network off, a phone's screen with touch, and
// axe-core's checks. Everything a player meets in every engine is in engines.test.mjs.
// Controls are found by role and accessible name, as a screen reader finds them.
import assert from "node:assert/strict";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, before, describe } from "node:test";
import {
  INPUTS,
  SITE,
  axeViolations,
  box,
  browserSuite,
  button,
  control,
  expectProblem,
  launch,
  launchPersistent,
  level,
  openPage,
  reseal,
  served,
  startServer,
  test,
} from "./support.mjs";

browserSuite("web_page");

let browser;
let server;
before(async () => {
  browser = await launch();
  server = await startServer();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Every context a test opens is closed after it, whether it passed or not.
const contexts = new Set();
afterEach(async () => {
  await Promise.allSettled([...contexts].map((context) => context.close()));
  contexts.clear();
});

async function freshPage(options = {}) {
  const context = await browser.newContext({ locale: "en-US", ...options });
  contexts.add(context);
  const page = await openPage(context, server.url);
  page.closeAll = () => context.close();
  return page;
}

const UPDATE_NOTICE = "È disponibile una nuova versione: ricarica la pagina per usarla.";

const openDialogName = (page) =>
  page.evaluate(() => {
    const dialog = document.querySelector("dialog[open]");
    return dialog
      ? document.getElementById(dialog.getAttribute("aria-labelledby")).textContent
      : null;
  });

// Types into a control as a user does: it enters by Tab-like focus (text selected), keys follow.
async function typeInto(page, name, text) {
  const target = control(page, name);
  await target.focus();
  await page.keyboard.press("ControlOrMeta+A");
  if (text === "") await page.keyboard.press("Delete");
  else await page.keyboard.type(text);
}

describe("level controls", () => {
  test("a held arrow repeats, and only while the pointer stays on it", async () => {
    const page = await freshPage();
    const up = page.locator(".spin").nth(2).locator(".arrow.up");
    const spin = level(page, INPUTS.deuteriumLevel);
    const where = await up.boundingBox();
    await page.mouse.move(where.x + where.width / 2, where.y + where.height / 2);
    await page.mouse.down();
    await page.waitForFunction(() => Number(document.getElementById("dpo").value) >= 4);
    await page.mouse.move(where.x - 200, where.y - 200);
    const off = await spin.inputValue();
    await page.waitForTimeout(350);
    assert.equal(await spin.inputValue(), off);
    await page.mouse.up();
    assert.equal(await spin.inputValue(), off, "released off the arrow: no last step");
    await page.closeAll();
  });
});

describe("commands", () => {
  test("a megabyte pasted into a box gives the conversion error, and the tab goes on", async () => {
    const page = await freshPage({ permissions: ["clipboard-read", "clipboard-write"] });
    const megabyte = "7".repeat(1 << 20);
    await page.evaluate((text) => navigator.clipboard.writeText(text), megabyte);
    await box(page, INPUTS.metalStock).focus();
    await page.keyboard.press("ControlOrMeta+V");
    const started = Date.now();
    await page.keyboard.press("Insert");
    await page.getByRole("alertdialog", { name: "Pelmoro by Tomvar" }).waitFor();
    const message = await page.locator("#errorbox-message").textContent();
    console.log(`a megabyte's conversion error shown in ${Date.now() - started} ms`);
    // Shortened in the middle as the window's error box shows it.
    assert.equal(
      message,
      `'${"7".repeat(199)}\u2026${"7".repeat(29)}' is not a valid integer value.`,
    );
    await page.keyboard.press("Enter");
    assert.equal(await openDialogName(page), null);
    // The box laid out a megabyte again as the page behind the dialog came back; keys that
    // Playwright sends meanwhile can go astray, so the test waits for the next frames.
    await page.evaluate(
      () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
    );
    await typeInto(page, INPUTS.metalStock, "");
    assert.equal(await box(page, INPUTS.metalStock).inputValue(), "");
    await typeInto(page, INPUTS.metalRequirement, "100");
    await page.keyboard.press("Insert");
    assert.equal(
      await openDialogName(page),
      null,
      await page.locator("#errorbox-message").textContent(),
    );
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
    await page.closeAll();
  });
});

describe("where it runs", () => {
  test("served, it installs as an app: manifest, icons and service worker", async () => {
    // A browser profile of its own: nothing installs from an incognito one.
    const { context, close } = await launchPersistent();
    try {
      const page = await openPage(context, server.url);
      await page.evaluate(() => navigator.serviceWorker.ready);
      const session = await page.context().newCDPSession(page);
      const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, []);
      const manifest = await (
        await page.request.get(new URL("manifest.webmanifest", server.url).href)
      ).json();
      assert.equal(manifest.lang, "it");
      assert.ok(manifest.icons.some((icon) => icon.sizes === "512x512"));
      assert.ok(manifest.icons.some((icon) => icon.purpose === "maskable"));
    } finally {
      await close();
    }
  });

  // A context of the suite's browser keeps its service worker and caches apart, as a profile
  // does; only installing needs a profile.
  test("after the first visit, it reloads and calculates offline", async () => {
    const own = await startServer();
    const context = await browser.newContext().catch(async (error) => {
      await own.close();
      throw error;
    });
    contexts.add(context);
    try {
      const requests = [];
      context.on("request", (request) => requests.push(request.url()));
      const page = await openPage(context, own.url);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.reload();
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await own.close();
      await context.setOffline(true);
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
      await typeInto(page, INPUTS.crystalStock, "500");
      await typeInto(page, INPUTS.crystalLevel, "5");
      await typeInto(page, INPUTS.crystalRequirement, "10000");
      await page.keyboard.press("Insert");
      assert.equal(await box(page, "Cristallo: minuti").inputValue(), "33");
      assert.ok(
        requests.every((url) => url.startsWith(own.url)),
        `only the page's own files: ${requests}`,
      );
    } finally {
      await context.close();
      await own.close();
    }
  });

  // A host that lets browsers keep every file ten minutes, as many do, and a release that
  // replaces the first one on it: the second is on show by the second reload, and until then the
  // open page keeps every file of the first while it tells the player a reload brings the new one.
  test("a new release on a host that sends max-age arrives within two reloads", async () => {
    const folder = await mkdtemp(join(tmpdir(), "pelmoro-release-"));
    await cp(SITE, folder, { recursive: true });
    const own = await startServer(folder, { maxAge: 600 }).catch(async (error) => {
      await rm(folder, { recursive: true, force: true });
      throw error;
    });
    const context = await browser.newContext();
    contexts.add(context);
    try {
      const page = await openPage(context, own.url);
      await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null);
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === "true");

      // The next release: another version in the page, another style sheet, another cache.
      const edit = async (name, change) =>
        writeFile(join(folder, name), change(await readFile(join(folder, name), "utf-8")));
      await edit("index.html", (text) => text.replaceAll("Versione 1.4", "Versione 9.9"));
      await edit(served("page.css", folder), (text) => `${text}\n:root{--release:"9.9"}\n`);
      reseal(folder);
      const version = () => page.locator("#about-version").textContent();
      const sheet = () =>
        page.evaluate(() =>
          getComputedStyle(document.documentElement).getPropertyValue("--release"),
        );

      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
      const notice = page.getByText(UPDATE_NOTICE, { exact: true });
      await notice.waitFor({ timeout: 60_000 });
      assert.equal(await notice.getAttribute("aria-live"), "polite");
      assert.equal(await version(), "Versione 1.4", "the page keeps the release that served it");
      assert.equal(await sheet(), "");
      const fetched = await page.evaluate(() =>
        fetch(document.querySelector('link[rel="stylesheet"]').href).then((r) => r.text()),
      );
      assert.ok(!fetched.includes("--release"), "a file asked for later comes from its release");

      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
      assert.equal(await version(), "Versione 9.9");
      assert.equal(await sheet(), '"9.9"');
      assert.equal(await page.getByText(UPDATE_NOTICE).count(), 0);
    } finally {
      await context.close();
      await own.close();
      await rm(folder, { recursive: true, force: true });
    }
  });

  test("a 360 × 640 phone: nothing scrolls sideways, every control is reached", async () => {
    const page = await freshPage({
      viewport: { width: 360, height: 640 },
      isMobile: true,
      hasTouch: true,
    });
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 360, `the page is ${width} px wide`);
    const controls = page.locator(".window input, .window button, .window .arrow");
    for (let index = 0; index < (await controls.count()); index += 1) {
      const target = controls.nth(index);
      await target.scrollIntoViewIfNeeded();
      const where = await target.boundingBox();
      const name = await target.evaluate(
        (e) => e.id || e.getAttribute("aria-label") || e.className,
      );
      assert.ok(where.x >= 0 && where.x + where.width <= 360, `${name} lies within the width`);
    }
    await page.getByRole("textbox", { name: INPUTS.metalRequirement }).tap();
    await page.keyboard.type("100");
    await button(page, "Calcola").tap();
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
    await page.closeAll();
  });
});

describe("icons a system draws on its own background", () => {
  // What each icon's pixels are like: the share of pixels not fully opaque, and for a maskable
  // one, the share outside the circle a launcher may keep (80 % of the width) that differ from
  // the corner's colour.
  const ICONS = [
    {
      name: "the home screen icon (apple-touch-icon)",
      href: (page) =>
        page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]').href),
    },
    {
      name: "the manifest's maskable icon",
      maskable: true,
      href: (page) =>
        page.evaluate(async () => {
          const link = document.querySelector('link[rel="manifest"]');
          const manifest = await (await fetch(link.href)).json();
          const icon = manifest.icons.find((each) => each.purpose === "maskable");
          return new URL(icon.src, link.href).href;
        }),
    },
  ];
  for (const icon of ICONS) {
    test(`${icon.name}: no transparent pixel${icon.maskable ? ", drawn inside the safe zone" : ""}`, async () => {
      const page = await freshPage();
      const url = await icon.href(page);
      const { size, transparent, outside } = await page.evaluate(async (href) => {
        const bitmap = await createImageBitmap(await (await fetch(href)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const paint = canvas.getContext("2d");
        paint.drawImage(bitmap, 0, 0);
        const { data, width, height } = paint.getImageData(0, 0, bitmap.width, bitmap.height);
        let transparent = 0;
        let outside = 0;
        for (let y = 0; y < height; y += 1)
          for (let x = 0; x < width; x += 1) {
            const at = (y * width + x) * 4;
            if (data[at + 3] !== 255) transparent += 1;
            const far = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) > 0.4 * width;
            if (far && [0, 1, 2].some((c) => Math.abs(data[at + c] - data[c]) > 8)) outside += 1;
          }
        return { size: width, transparent, outside };
      }, url);
      assert.ok(size >= 180, `${size} px`);
      assert.equal(transparent, 0, "pixels not fully opaque");
      if (icon.maskable) assert.equal(outside, 0, "pixels of the drawing outside the safe zone");
      await page.closeAll();
    });
  }
});

describe("a level control's range as the accessibility tree holds it", () => {
  // Chromium's tree keeps a range's numbers as 32-bit floats: 2147483647, given as it is, reaches
  // a screen reader as 2147483648, one past the largest level. A level without limits states no
  // range, and what is spoken of a value is its exact text. range: [min, max] as the tree gives
  // them, or null where none is stated.
  const LEVELS = [
    { name: INPUTS.metalLevel, text: "100", spoken: "100", range: [1, 100] },
    { name: INPUTS.crystalLevel, text: "5", spoken: "5", range: null },
    { name: INPUTS.crystalLevel, text: "2147483647", spoken: "2147483647", range: null },
    { name: INPUTS.deuteriumLevel, text: "-2147483648", spoken: "-2147483648", range: null },
    { name: INPUTS.deuteriumLevel, text: "16777217", spoken: "16777217", range: null },
  ];
  for (const row of LEVELS) {
    test(`${row.name} at ${row.text}`, async () => {
      const page = await freshPage();
      await typeInto(page, row.name, row.text);
      const session = await page.context().newCDPSession(page);
      const { nodes } = await session.send("Accessibility.getFullAXTree");
      const node = nodes.find((n) => n.role?.value === "spinbutton" && n.name?.value === row.name);
      const property = (key) => node.properties.find((p) => p.name === key)?.value.value;
      assert.equal(property("valuetext"), row.spoken);
      const [min, max] = [property("valuemin"), property("valuemax")];
      if (row.range) assert.deepEqual([min, max], row.range);
      else assert.ok(!(max > 2147483647) && !(max > min), `a range is stated: ${min} to ${max}`);
      await page.closeAll();
    });
  }
});

describe("the keys the accessibility tree tells of", () => {
  // A screen reader says which key runs a command as it reaches the command's button: Ins runs
  // Calcola and F1 opens About, as on the window.
  const COMMANDS = [
    { name: "Calcola", keys: "Insert" },
    { name: "About", keys: "F1" },
  ];
  for (const row of COMMANDS) {
    test(`${row.name}: ${row.keys}`, async () => {
      const page = await freshPage();
      const session = await page.context().newCDPSession(page);
      const { nodes } = await session.send("Accessibility.getFullAXTree");
      const node = nodes.find((n) => n.role?.value === "button" && n.name?.value === row.name);
      assert.ok(node, `a button named ${row.name}`);
      const shortcuts = node.properties?.find((p) => p.name === "keyshortcuts")?.value.value;
      assert.equal(shortcuts, row.keys);
      await page.closeAll();
    });
  }
});

describe("ready, or saying why not", () => {
  const NOTICES = {
    noWebassembly:
      "Questo browser non esegue WebAssembly, che serve ai calcoli: attivalo nelle impostazioni del browser oppure usa un browser aggiornato.",
    failed:
      "Non è stato possibile caricare il modulo dei calcoli: controlla la connessione e ricarica la pagina.",
  };
  // What each failure makes the console say, and nothing more: the page's own report and the
  // browser's of the file it was refused.
  const REPORTED = /^error: The calculation could not be loaded:/;
  const BLOCKED = /^error: Failed to load resource: net::ERR_BLOCKED_BY_CLIENT/;
  // What the glue says of a module cut short: its streamed compile failed, it tries again from
  // the whole download, and that fails too.
  const CUT_SHORT = [
    /^warning: (?:wasm streaming compile failed|failed to asynchronously prepare wasm|Aborted\(CompileError): .*extends past end of the module/,
    /^warning: falling back to ArrayBuffer instantiation /,
  ];
  const FAILURES = [
    {
      name: "a browser without WebAssembly",
      notice: NOTICES.noWebassembly,
      provokes: [REPORTED],
      set: (context) => context.addInitScript(() => delete globalThis.WebAssembly),
    },
    {
      name: "the WebAssembly cut short",
      notice: NOTICES.failed,
      // The glue warns of the broken module as it gives up: streamed, then compiled whole.
      provokes: [REPORTED, ...CUT_SHORT],
      // Its first half, from disk: the glue asks for it again as it falls back, which may come
      // as the test closes the page, so the answer waits on nothing of the closing page's.
      set: async (context) => {
        const whole = await readFile(join(SITE, served("core.wasm")));
        const body = whole.subarray(0, whole.length >> 1);
        await context.route(`**/${served("core.wasm")}`, (route) =>
          route.fulfill({ status: 200, contentType: "application/wasm", body }),
        );
      },
    },
    {
      name: "the WebAssembly blocked",
      notice: NOTICES.failed,
      provokes: [REPORTED, BLOCKED],
      set: (context) =>
        context.route(`**/${served("core.wasm")}`, (route) => route.abort("blockedbyclient")),
    },
  ];
  for (const row of FAILURES) {
    test(`${row.name}: the page says so in Italian, and Calcola stays disabled`, async () => {
      row.provokes.forEach(expectProblem);
      const context = await browser.newContext();
      contexts.add(context);
      await row.set(context);
      const page = await context.newPage();
      await page.goto(server.url);
      const notice = page.getByText(row.notice, { exact: true });
      await notice.waitFor({ timeout: 60_000 });
      assert.equal(await notice.getAttribute("aria-live"), "polite");
      const calcola = button(page, "Calcola");
      assert.equal(await calcola.getAttribute("aria-disabled"), "true");
      await page.keyboard.press("Insert");
      // A real press, which a disabled look does not stop by itself.
      await calcola.click({ force: true });
      assert.equal(await box(page, "Metallo: minuti").inputValue(), "");
      assert.notEqual(await page.evaluate(() => document.documentElement.dataset.ready), "true");
    });
  }

  test("until the core is ready Calcola is disabled, then it calculates", async () => {
    const context = await browser.newContext();
    contexts.add(context);
    let release;
    const held = new Promise((done) => {
      release = done;
    });
    await context.route(`**/${served("core.wasm")}`, async (route) => {
      await held;
      await route.continue();
    });
    const page = await context.newPage();
    await page.goto(server.url);
    const calcola = button(page, "Calcola");
    assert.equal(await calcola.getAttribute("aria-disabled"), "true");
    assert.equal(await page.getByText(/WebAssembly|modulo dei calcoli/).count(), 0);
    release();
    await page.waitForFunction(() => document.documentElement.dataset.ready === "true", null, {
      timeout: 60_000,
    });
    assert.equal(await calcola.getAttribute("aria-disabled"), null);
    await typeInto(page, INPUTS.metalRequirement, "100");
    await calcola.click();
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
  });
});

describe("accessibility (axe-core, WCAG 2.2 A and AA)", () => {
  const STATES = [
    {
      name: "with results",
      async set(page) {
        await typeInto(page, INPUTS.metalRequirement, "100");
        await page.keyboard.press("Insert");
      },
    },
    {
      name: "with the error box open",
      async set(page) {
        await typeInto(page, INPUTS.metalStock, "x");
        await page.keyboard.press("Insert");
      },
    },
    {
      name: "with About open",
      async set(page) {
        await page.keyboard.press("F1");
      },
    },
    {
      name: "on a phone",
      options: { viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true },
      async set(page) {
        await typeInto(page, INPUTS.metalRequirement, "100");
        await page.keyboard.press("Insert");
      },
    },
  ];
  for (const state of STATES) {
    test(`no violation ${state.name}`, async () => {
      const page = await freshPage({ bypassCSP: true, ...state.options });
      await state.set(page);
      assert.deepEqual(await axeViolations(page), []);
      await page.closeAll();
    });
  }
});

describe("languages", () => {
  // Each text as a screen reader meets it (an element's own text or its accessible name), and
  // the language its voice must speak it in: the page is Italian, and the texts that the program
  // has always shown in English are marked English, so that an Italian voice does not read them.
  const TEXTS = [
    ["Calcola", "it"],
    ["Giorni", "it"],
    ["Realizzato interamente da Tomvar", "it"],
    ["Metallo posseduto", "it"],
    ["Svuota metallo posseduto", "it"],
    ["Informazioni sul programma", "it"],
    ["Pelmoro by Tomvar", "en"],
    ["'12a' is not a valid integer value.", "en"],
    ["About", "en"],
    ["by Tomvar", "en"],
  ];

  test("the page is Italian, and its English texts are marked English", async () => {
    const page = await freshPage();
    await typeInto(page, INPUTS.metalStock, "12a");
    await page.keyboard.press("Insert");
    await page.getByRole("alertdialog", { name: "Pelmoro by Tomvar" }).waitFor();
    const languages = await page.evaluate(
      (texts) =>
        texts.map(([text]) => {
          const own = (element) =>
            element.getAttribute("aria-label") === text ||
            (element.textContent.trim() === text &&
              ![...element.children].some((child) => child.textContent.trim() === text));
          const found = [...document.querySelectorAll("body *")].filter(own);
          return found.map((element) => element.closest("[lang]")?.getAttribute("lang") ?? "");
        }),
      TEXTS,
    );
    assert.equal(await page.evaluate(() => document.documentElement.lang), "it");
    TEXTS.forEach(([text, lang], index) => {
      assert.ok(languages[index].length > 0, `"${text}" is on the page`);
      for (const found of languages[index]) assert.equal(found, lang, `the language of "${text}"`);
    });
    await page.closeAll();
  });
});
