// What only Debian's Chromium can show of the page: a held arrow's timing, a megabyte pasted,
// installing as an app, reloading with the network off, a phone's screen with touch, and
// axe-core's checks. Everything a player meets in every engine is in engines.test.mjs.
// Controls are found by role and accessible name, as a screen reader finds them.
import assert from "node:assert/strict";
import { after, afterEach, before, describe, test } from "node:test";
import {
  INPUTS,
  axeViolations,
  box,
  button,
  control,
  launch,
  launchPersistent,
  level,
  openPage,
  startServer,
} from "./support.mjs";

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

// A deadline for each test, well inside ctest's, so that a hang fails the test by its name.
const DEADLINE = { timeout: 90_000 };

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
  test("a held arrow repeats, and only while the pointer stays on it", DEADLINE, async () => {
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
  test(
    "a megabyte pasted into a box gives the conversion error, and the tab goes on",
    DEADLINE,
    async () => {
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
    },
  );
});

describe("where it runs", () => {
  test("served, it installs as an app: manifest, icons and service worker", DEADLINE, async () => {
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
    } finally {
      await close();
    }
  });

  test("after the first visit, it reloads and calculates offline", DEADLINE, async () => {
    const own = await startServer();
    const { context, close } = await launchPersistent().catch(async (error) => {
      await own.close();
      throw error;
    });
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
      assert.deepEqual(page.problems, []);
    } finally {
      await close();
      await own.close();
    }
  });

  test(
    "a 360 × 640 phone: nothing scrolls sideways, every control is reached",
    DEADLINE,
    async () => {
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
    },
  );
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
    test(`no violation ${state.name}`, DEADLINE, async () => {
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

  test("the page is Italian, and its English texts are marked English", DEADLINE, async () => {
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
