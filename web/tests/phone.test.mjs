// The page in a player's hand, in Debian's Chromium with touch and a phone's pixel ratio: targets a
// finger can hit, numbers shown whole, the player's own text size, spacing, zoom and colours, and a
// finger on the level controls' arrows. Controls are found by role and accessible name; the arrows,
// which a screen reader is not offered, as the two siblings that follow their level control.
import assert from "node:assert/strict";
import { after, before, describe } from "node:test";
import {
  LONGEST_INPUT,
  LONGEST_RESULTS,
  NARROW_WIDTHS,
  TEXT_SIZES_PX,
  cutBoxes,
  layoutProblems,
  showLongestInPage,
  sidewaysScroll,
  textClashes,
} from "./layout.mjs";
import { logicalName } from "../tools/site-files.mjs";
import {
  FIELD_NAMES,
  INPUTS,
  WAIT_MS,
  axeViolations,
  box,
  browserSuite,
  button,
  control,
  fillFields,
  launch,
  level,
  openPage,
  startServer,
  test,
} from "./support.mjs";

browserSuite("web_phone");

let browser;
let server;
let decoder;
before(async () => {
  browser = await launch();
  server = await startServer();
  // A blank page of its own, with no policy, that turns screenshots into pixels.
  decoder = await (await browser.newContext()).newPage();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const phone = (width, height = 740) => ({
  viewport: { width, height },
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 3,
});
// Widths of phones players hold, from the narrowest that must still work.
const PHONES = [320, 360, 375, 390, 412, 430].map((width) => ({
  name: `${width} px phone`,
  options: phone(width),
}));
const TABLET = { name: "768 px tablet", options: { ...phone(768, 1024), deviceScaleFactor: 2 } };
// Wide enough for the desktop's layout, but under a finger.
const WIDE_TABLET = {
  name: "1024 px tablet",
  options: { ...phone(1024, 768), deviceScaleFactor: 2 },
};
const BIG_TABLET = {
  name: "1366 px tablet",
  options: { ...phone(1366, 1024), deviceScaleFactor: 2 },
};
// A laptop with a touch screen: a finger beside the touchpad.
const TOUCH_LAPTOP = {
  name: "1280 px touch laptop",
  options: { viewport: { width: 1280, height: 800 }, hasTouch: true, deviceScaleFactor: 1.5 },
};
// A phone on its side: wide, but hardly taller than the boxes of one resource.
const LANDSCAPE = { name: "740 × 360 landscape phone", options: phone(740, 360) };
const DESKTOP = { name: "1280 px desktop", options: { viewport: { width: 1280, height: 800 } } };
// The narrowest window that still shows the desktop's layout.
const NARROW_DESKTOP = {
  name: "770 px desktop window",
  options: { viewport: { width: 770, height: 700 } },
};
// 200 % zoom of that desktop window: half as many CSS pixels, each drawn twice as large.
const ZOOMED = {
  name: "desktop at 200 % zoom",
  options: { viewport: { width: 640, height: 400 }, deviceScaleFactor: 2 },
};

async function freshPage(options = {}) {
  const context = await browser.newContext({ locale: "it-IT", ...options });
  const page = await openPage(context, server.url);
  page.closeAll = () => context.close();
  return page;
}

// The page opened in a tab whose text size the player set to size px before (Chromium's own
// setting, from its developer protocol; 16 px is its default, left as it is).
async function pageAtTextSize(options, size) {
  const context = await browser.newContext({ locale: "it-IT", ...options });
  const page = await context.newPage();
  page.closeAll = () => context.close();
  page.setDefaultTimeout(WAIT_MS);
  if (size !== 16) {
    const cdp = await context.newCDPSession(page);
    await cdp.send("Page.setFontSizes", { fontSizes: { standard: size } });
  }
  await page.goto(server.url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
  return page;
}

const focusedName = (page) =>
  page.evaluate(() =>
    document.activeElement instanceof HTMLInputElement
      ? document.activeElement.getAttribute("aria-label")
      : null,
  );

// The two arrows of a level control, up first.
const arrows = (page, name) => {
  const siblings = level(page, name).locator("xpath=following-sibling::*");
  return { up: siblings.nth(0), down: siblings.nth(1) };
};
const LEVEL_NAMES = [INPUTS.metalLevel, INPUTS.crystalLevel, INPUTS.deuteriumLevel];

// Every target a finger is offered on the main window: the ten boxes, both arrows of each level
// control, every push button (the X buttons, Calcola, Reset and About).
async function windowTargets(page) {
  const targets = FIELD_NAMES.map((name, index) => ({
    name,
    locator: index % 3 === 1 ? level(page, name) : box(page, name),
  }));
  for (const name of LEVEL_NAMES) {
    const { up, down } = arrows(page, name);
    targets.push(
      { name: `${name}: up`, locator: up, inside: name },
      { name: `${name}: down`, locator: down, inside: name },
    );
  }
  const buttons = page.getByRole("main").getByRole("button");
  for (let index = 0; index < (await buttons.count()); index += 1) {
    const locator = buttons.nth(index);
    const name = await locator.evaluate(
      (e) => e.getAttribute("aria-label") ?? e.textContent.trim(),
    );
    targets.push({ name: `button ${name}`, locator });
  }
  for (const target of targets) target.box = await target.locator.boundingBox();
  return targets;
}

const overlap = (a, b) =>
  Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x) > 0.5 &&
  Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y) > 0.5;

function assertTargets(targets, smallest) {
  for (const { name, box: where } of targets)
    assert.ok(
      where.width >= smallest - 0.01 && where.height >= smallest - 0.01,
      `${name} is ${where.width} × ${where.height}`,
    );
  for (let i = 0; i < targets.length; i += 1) {
    for (let j = i + 1; j < targets.length; j += 1) {
      const [a, b] = [targets[i], targets[j]];
      // A level control's own arrows sit inside its box.
      if (a.inside === b.name || b.inside === a.name) continue;
      assert.ok(!overlap(a.box, b.box), `${a.name} and ${b.name} overlap`);
    }
  }
}

async function showLongest(page) {
  await fillFields(page, LONGEST_RESULTS);
  await page.keyboard.press("Insert");
  await page.waitForFunction(() => document.getElementById("dgg").value !== "");
  const days = [
    await box(page, "Metallo: giorni").inputValue(),
    await box(page, "Deuterio: giorni").inputValue(),
  ];
  assert.match(days[0], /^\d{7}$/);
  assert.match(days[1], /^\d{17}$/);
  await fillFields(
    page,
    FIELD_NAMES.map(() => LONGEST_INPUT),
  );
}

// What of the selected controls lies outside the part of the page the screen shows.
const outOfSight = (page, selector) =>
  page.evaluate((chosen) => {
    const view = window.visualViewport;
    return [...document.querySelectorAll(chosen)]
      .filter((element) => {
        const where = element.getBoundingClientRect();
        return (
          where.top < view.offsetTop - 0.5 ||
          where.bottom > view.offsetTop + view.height + 0.5 ||
          where.left < view.offsetLeft - 0.5 ||
          where.right > view.offsetLeft + view.width + 0.5
        );
      })
      .map((element) => element.getAttribute("aria-label") ?? element.textContent);
  }, selector);
const INPUTS_AND_CALCOLA = ".window input:not([readonly]), #XiButton1";
const RESULTS_SHOWN = ".window .result";

// A screenshot's pixels, as CSS pixels: RGBA bytes, handed back from the decoder as base64 (as an
// array of numbers, each shot took the driver's serialiser half a second on two cores).
async function pixels(page, locator, pad = 0) {
  const where = await locator.boundingBox();
  const clip = {
    x: where.x - pad,
    y: where.y - pad,
    width: where.width + 2 * pad,
    height: where.height + 2 * pad,
  };
  const png = await page.screenshot({ clip, scale: "css", animations: "disabled", caret: "hide" });
  const shot = await decoder.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const drawn = context.getImageData(0, 0, image.width, image.height).data;
    // In pieces: one call of fromCharCode takes only so many arguments.
    let bytes = "";
    for (let start = 0; start < drawn.length; start += 0x8000)
      bytes += String.fromCharCode(...drawn.subarray(start, start + 0x8000));
    return { width: image.width, height: image.height, data: btoa(bytes) };
  }, png.toString("base64"));
  return { ...shot, data: Buffer.from(shot.data, "base64") };
}

const luminance = (r, g, b) => {
  const channel = (c) =>
    c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4;
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
};
const contrast = (a, b) => {
  const [x, y] = [luminance(...a), luminance(...b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};
const at = (shot, x, y) =>
  shot.data.subarray((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3);

// The pixels a focus indicator changed that differ by at least 3:1 from what was there before.
function indicatorPixels(before, after) {
  let count = 0;
  for (let y = 0; y < before.height; y += 1)
    for (let x = 0; x < before.width; x += 1)
      if (contrast(at(before, x, y), at(after, x, y)) >= 3) count += 1;
  return count;
}

// An arrow's ink, row by row: an up arrow widens downwards, a down arrow narrows.
function arrowRows(shot) {
  // Inside the arrow's frame, on its face.
  const background = at(shot, 3, 3);
  const rows = [];
  for (let y = 3; y < shot.height - 3; y += 1) {
    let ink = 0;
    for (let x = 3; x < shot.width - 3; x += 1)
      if (contrast(at(shot, x, y), background) >= 3) ink += 1;
    if (ink > 0) rows.push(ink);
  }
  return rows;
}

function assertArrowShape(rows, up, name) {
  assert.ok(rows.length >= 4, `${name}: ${rows.length} rows of ink`);
  const [first, last] = [rows[0], rows.at(-1)];
  if (up) assert.ok(last >= first + 4, `${name} does not widen downwards: ${rows}`);
  else assert.ok(first >= last + 4, `${name} does not narrow downwards: ${rows}`);
  // A triangle, not a block: no row as wide as the widest for more than a third of the rows.
  const widest = Math.max(...rows);
  assert.ok(
    rows.filter((ink) => ink >= widest - 1).length <= Math.ceil(rows.length / 3),
    `${name} is a block: ${rows}`,
  );
}

describe("targets a finger can hit", () => {
  for (const row of [...PHONES, LANDSCAPE, TABLET, WIDE_TABLET, BIG_TABLET, TOUCH_LAPTOP]) {
    test(`${row.name}: every target at least 44 × 44, none overlapping, nothing sideways`, async () => {
      const page = await freshPage(row.options);
      assertTargets(await windowTargets(page), 44);
      assert.ok((await sidewaysScroll(page)) <= 0, "the page scrolls sideways");
      // The dialogs' buttons.
      await page.keyboard.press("F1");
      assert.ok((await sidewaysScroll(page)) <= 0, "About scrolls sideways");
      const ok = await button(page, "OK").boundingBox();
      assert.ok(ok.width >= 44 && ok.height >= 44, `About's OK is ${ok.width} × ${ok.height}`);
      await button(page, "OK").tap();
      await box(page, INPUTS.metalStock).fill("x");
      await page.keyboard.press("Insert");
      const errorOk = page.getByRole("alertdialog").getByRole("button", { name: "OK" });
      const where = await errorOk.boundingBox();
      assert.ok(
        where.width >= 44 && where.height >= 44,
        `the error box's OK is ${where.width} × ${where.height}`,
      );
      await page.closeAll();
    });
  }

  for (const row of [DESKTOP, NARROW_DESKTOP]) {
    test(`${row.name}: every target at least 24 × 24 (WCAG 2.2's 2.5.8), none overlapping`, async () => {
      const page = await freshPage(row.options);
      assertTargets(await windowTargets(page), 24);
      await page.closeAll();
    });
  }
});

describe("pictures drawn for the screen's pixels", () => {
  const RATIOS = [
    { name: "1x", ratio: 1, suffix: "" },
    { name: "2x", ratio: 2, suffix: "-2x" },
    { name: "3x", ratio: 3, suffix: "-3x" },
  ];
  for (const row of RATIOS) {
    test(`at ${row.name}: the column pictures and About's`, async () => {
      const page = await freshPage({ ...phone(360), deviceScaleFactor: row.ratio });
      await page.keyboard.press("F1");
      const pictures = page.getByRole("img");
      const names = [];
      for (let index = 0; index < (await pictures.count()); index += 1) {
        const picture = pictures.nth(index);
        await picture.evaluate((image) => image.decode());
        // naturalWidth is given in CSS pixels for a density's picture; the file's own is wanted.
        const {
          file: served,
          drawn,
          shown,
        } = await picture.evaluate(async (image) => ({
          file: image.currentSrc.split("/").pop(),
          shown: image.width,
          drawn: (await createImageBitmap(await (await fetch(image.currentSrc)).blob())).width,
        }));
        const file = logicalName(served);
        names.push(file.replace(/(-\dx)?\.jpg$/, ""));
        assert.match(file, new RegExp(`^[a-z]+${row.suffix}\\.jpg$`));
        assert.equal(drawn, shown * row.ratio, `${file} is ${drawn} pixels wide`);
      }
      assert.deepEqual(names, ["metal", "crystal", "deuterium", "about"]);
      await page.closeAll();
    });
  }
});

describe("numbers shown whole", () => {
  for (const row of [
    ...PHONES,
    LANDSCAPE,
    TABLET,
    WIDE_TABLET,
    TOUCH_LAPTOP,
    DESKTOP,
    NARROW_DESKTOP,
    ZOOMED,
  ]) {
    test(`${row.name}: ${LONGEST_INPUT} in every input, the longest days in every result`, async () => {
      const page = await freshPage(row.options);
      await showLongest(page);
      await page.evaluate(() => {
        const longest = document.getElementById("dgg").value;
        for (const days of ["mgg", "kgg"]) document.getElementById(days).value = longest;
      });
      assert.deepEqual(await cutBoxes(page), []);
      assert.ok((await sidewaysScroll(page)) <= 0, "the page scrolls sideways");
      assert.deepEqual(await textClashes(page), []);
      await page.closeAll();
    });
  }
});

describe("the layout by the room there is", () => {
  const TABLETS = [
    WIDE_TABLET,
    {
      name: "1024 × 768 screen without touch",
      options: { viewport: { width: 1024, height: 768 } },
    },
    TOUCH_LAPTOP,
    DESKTOP,
    BIG_TABLET,
  ];
  const stockRows = (page) =>
    Promise.all(
      [INPUTS.metalStock, INPUTS.crystalStock, INPUTS.deuteriumStock].map(
        async (name) => (await box(page, name).boundingBox()).y,
      ),
    );
  for (const row of TABLETS) {
    test(`${row.name}: the window's rows, with every input, Calcola and the results in sight`, async () => {
      const page = await freshPage(row.options);
      await box(page, INPUTS.metalRequirement).fill("100");
      await page.keyboard.press("Insert");
      await page.waitForFunction(() => document.getElementById("mmm").value === "54");
      // The three stocks side by side on one row, as in the window, not a phone's column.
      const tops = await stockRows(page);
      assert.ok(Math.max(...tops) - Math.min(...tops) < 1, `the stocks at ${tops}`);
      assert.deepEqual(await outOfSight(page, `${INPUTS_AND_CALCOLA}, ${RESULTS_SHOWN}`), []);
      assert.equal(await page.evaluate(() => window.scrollY), 0, "the page had to scroll");
      await page.closeAll();
    });
  }

  test("740 × 360 landscape phone: the resources side by side; Calcola and the results in sight after Go", async () => {
    const page = await freshPage(LANDSCAPE.options);
    const tops = await stockRows(page);
    assert.ok(Math.max(...tops) - Math.min(...tops) < 1, `the stocks at ${tops}`);
    await box(page, INPUTS.metalRequirement).tap();
    await page.keyboard.type("100");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.getElementById("mmm").value === "54");
    await page.waitForFunction(
      () => {
        const view = window.visualViewport;
        return [...document.querySelectorAll(".result, #XiButton1")].every((element) => {
          const where = element.getBoundingClientRect();
          return where.top >= view.offsetTop - 0.5 && where.bottom <= view.height + 0.5;
        });
      },
      null,
      { timeout: 60_000 },
    );
    assert.deepEqual(await outOfSight(page, `#XiButton1, ${RESULTS_SHOWN}`), []);
    await page.closeAll();
  });
});

describe("results in sight after a calculation", () => {
  const ROWS = [
    { name: "320 × 568 phone", options: phone(320, 568), touch: true },
    { name: "390 × 844 phone", options: phone(390, 844), touch: true },
    { name: "740 × 360 landscape phone", options: phone(740, 360), touch: true },
    {
      name: "320 × 568 phone asking for less motion",
      options: { ...phone(320, 568), reducedMotion: "reduce" },
      touch: true,
      instant: true,
    },
    // A keyboard plugged into the phone: the focus stays where it is, as on a desktop.
    { name: "390 × 844 phone with a keyboard", options: phone(390, 844), touch: false },
  ];
  for (const row of ROWS) {
    const how = row.touch ? "the on-screen keyboard's Go" : "Enter on a keyboard";
    test(`${row.name}: after ${how} the nine results are on the screen`, async () => {
      const page = await freshPage(row.options);
      const requirement = box(page, INPUTS.metalRequirement);
      if (row.touch) {
        await requirement.tap();
      } else {
        await box(page, INPUTS.metalStock).focus();
        await page.keyboard.press("Tab");
        await page.keyboard.press("Tab");
      }
      assert.deepEqual(await focusedName(page), INPUTS.metalRequirement);
      assert.notDeepEqual(await outOfSight(page, RESULTS_SHOWN), [], "the results were in sight");
      await page.keyboard.type("100");
      await page.keyboard.press("Enter");
      assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
      // Less motion: the page is at its place at once, with no glide to wait for.
      if (!row.instant)
        await page.waitForFunction(
          (selector) => {
            const view = window.visualViewport;
            return [...document.querySelectorAll(selector)].every((element) => {
              const where = element.getBoundingClientRect();
              return where.top >= view.offsetTop - 0.5 && where.bottom <= view.height + 0.5;
            });
          },
          RESULTS_SHOWN,
          { timeout: 60_000 },
        );
      assert.deepEqual(await outOfSight(page, RESULTS_SHOWN), []);
      // The box let go of the focus, so the on-screen keyboard closes; a real keyboard's focus stays.
      assert.equal(await focusedName(page), row.touch ? null : INPUTS.metalRequirement);
      await page.closeAll();
    });
  }
  // A tablet with a keyboard: one tap on the page, then only keys. The tap entered no box, so the
  // box Tab enters keeps the focus after Enter, as on a desktop.
  test(`${TABLET.name} with a keyboard, after a tap on the page: Enter calculates and the focus stays`, async () => {
    const page = await freshPage(TABLET.options);
    await fillFields(page, ["", "1", "100", "", "1", "", "", "1", "", ""]);
    await page.getByRole("heading", { level: 1 }).tap();
    await page.keyboard.press("Tab");
    assert.equal(await focusedName(page), INPUTS.metalStock);
    await page.keyboard.type("0");
    await page.keyboard.press("Enter");
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
    assert.equal(await focusedName(page), INPUTS.metalStock);
    await page.closeAll();
  });
});

describe("the player's text size from 16 to 32 px, Chromium", () => {
  for (const size of TEXT_SIZES_PX) {
    for (const width of NARROW_WIDTHS) {
      test(`${width} px at ${size} px: nothing overlaps, nothing is cut, nothing scrolls sideways`, async () => {
        const page = await pageAtTextSize(phone(width), size);
        const shown = await page.evaluate(
          () => getComputedStyle(document.getElementById("mp")).fontSize,
        );
        assert.equal(shown, `${size}px`);
        await showLongestInPage(page);
        assert.deepEqual(await layoutProblems(page), []);
        await page.closeAll();
      });
    }
  }
});

describe("the player's own settings", () => {
  const TEXT_SIZES = [
    // The text of boxes and captions in rem, at the usual 16 px and at the player's size.
    { name: "320 px phone", options: phone(320), standard: 20, rem: [1, 1] },
    { name: "360 px phone", options: phone(360), standard: 24, rem: [1, 1] },
    { name: "430 px phone", options: phone(430), standard: 32, rem: [1, 1] },
    { name: "desktop", options: DESKTOP.options, standard: 24, rem: [0.875, 0.875] },
    // Text twice the usual size makes 1280 px too narrow for the window's layout.
    { name: "desktop, large text", options: DESKTOP.options, standard: 32, rem: [0.875, 1] },
  ];
  for (const row of TEXT_SIZES) {
    test(`${row.name}: a text size of ${row.standard} px enlarges the page, and it still fits`, async () => {
      const page = await freshPage(row.options);
      const size = async () =>
        page.evaluate(() => ({
          box: parseFloat(getComputedStyle(document.getElementById("mp")).fontSize),
          label: parseFloat(getComputedStyle(document.querySelector(".templabel")).fontSize),
        }));
      const standard = await size();
      assert.deepEqual(standard, { box: 16 * row.rem[0], label: 16 * row.rem[0] });
      if (row.options.isMobile)
        assert.ok(standard.box >= 16, "a phone zooms into boxes under 16 px");
      const cdp = await page.context().newCDPSession(page);
      await cdp.send("Page.setFontSizes", { fontSizes: { standard: row.standard } });
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
      assert.deepEqual(await size(), {
        box: row.standard * row.rem[1],
        label: row.standard * row.rem[1],
      });
      await fillFields(
        page,
        FIELD_NAMES.map(() => LONGEST_INPUT),
      );
      assert.deepEqual(await cutBoxes(page), []);
      assert.ok((await sidewaysScroll(page)) <= 0, "the page scrolls sideways");
      assert.deepEqual(await textClashes(page), []);
      await page.closeAll();
    });
  }

  // WCAG 2.2's 1.4.12: line height 1.5, paragraph spacing 2, letter spacing 0.12 and word spacing
  // 0.16 times the font size.
  const SPACING =
    "* { line-height: 1.5 !important; letter-spacing: 0.12em !important; " +
    "word-spacing: 0.16em !important; } p { margin-bottom: 2em !important; }";
  // At 320 px the spaced-out 17-digit day count is wider than its box can be; metal's longest,
  // at level 1, still shows whole.
  const SPACED = [
    { ...PHONES[0], days: "3376546" },
    { ...PHONES[1], days: "38425793278846272" },
    { ...DESKTOP, days: "38425793278846272" },
    { ...NARROW_DESKTOP, days: "38425793278846272" },
  ];
  for (const row of SPACED) {
    test(`${row.name}: text spacing cuts nothing and runs nothing under a control`, async () => {
      const page = await freshPage({ ...row.options, bypassCSP: true });
      await page.addStyleTag({ content: SPACING });
      await fillFields(
        page,
        FIELD_NAMES.map(() => LONGEST_INPUT),
      );
      await page.evaluate((text) => {
        for (const days of ["mgg", "kgg", "dgg"]) document.getElementById(days).value = text;
      }, row.days);
      assert.deepEqual(await cutBoxes(page), []);
      assert.ok((await sidewaysScroll(page)) <= 0, "the page scrolls sideways");
      assert.deepEqual(await textClashes(page), []);
      await page.closeAll();
    });
  }

  test("dark: the page takes a dark palette, Calcola keeps its own colours", async () => {
    const colours = async (scheme) => {
      const page = await freshPage({ ...phone(360), colorScheme: scheme });
      const found = await page.evaluate(() => {
        const style = (element) => getComputedStyle(element);
        const calcola = document.getElementById("XiButton1");
        return {
          face: style(document.querySelector(".window")).backgroundColor,
          box: style(document.getElementById("mp")).backgroundColor,
          text: style(document.getElementById("mp")).color,
          calcola: [style(calcola).backgroundImage, style(calcola).color],
        };
      });
      await page.closeAll();
      return found;
    };
    const rgb = (text) => text.match(/\d+/g).slice(0, 3).map(Number);
    const [light, dark] = [await colours("light"), await colours("dark")];
    for (const part of ["face", "box"]) {
      assert.ok(luminance(...rgb(light[part])) > 0.7, `light ${part} ${light[part]}`);
      assert.ok(luminance(...rgb(dark[part])) < 0.05, `dark ${part} ${dark[part]}`);
    }
    assert.ok(
      contrast(rgb(dark.text), rgb(dark.box)) >= 7,
      `dark text ${dark.text} on ${dark.box}`,
    );
    assert.deepEqual(dark.calcola, light.calcola);
    assert.match(light.calcola[0], /rgb\(255, 236, 198\).*rgb\(255, 190, 55\)/);
  });

  test("the theme colour is the caption's, in the page and in the manifest", async () => {
    const page = await freshPage(phone(360));
    const [meta, caption] = await page.evaluate(() => [
      document.querySelector('meta[name="theme-color"]').content,
      getComputedStyle(document.querySelector(".caption")).backgroundImage,
    ]);
    const hex = (text) =>
      `#${text
        .match(/\d+/g)
        .slice(0, 3)
        .map((c) => Number(c).toString(16).padStart(2, "0"))
        .join("")}`;
    assert.equal(meta, hex(caption));
    const manifest = await (await fetch(`${server.url}manifest.webmanifest`)).json();
    assert.equal(manifest.theme_color, meta);
    await page.closeAll();
  });

  for (const forced of [false, true]) {
    const colours = forced ? "forced colours" : "ordinary colours";
    test(`${colours}: the arrows are drawn as arrows, the stop sign shows`, async () => {
      const page = await freshPage(phone(360));
      if (forced) await page.emulateMedia({ forcedColors: "active" });
      for (const name of LEVEL_NAMES) {
        const { up, down } = arrows(page, name);
        assertArrowShape(arrowRows(await pixels(page, up)), true, `${name}: up`);
        assertArrowShape(arrowRows(await pixels(page, down)), false, `${name}: down`);
      }
      await box(page, INPUTS.metalStock).fill("x");
      await page.keyboard.press("Insert");
      const stop = page.getByRole("alertdialog").locator("[aria-hidden=true]");
      const shot = await pixels(page, stop);
      let sign = 0;
      let cross = 0;
      for (let y = 0; y < shot.height; y += 1) {
        for (let x = 0; x < shot.width; x += 1) {
          const [r, g, b] = at(shot, x, y);
          if (r > 150 && g < 90 && b < 90) sign += 1;
          else if (r > 220 && g > 220 && b > 220 && contrast([r, g, b], [196, 43, 28]) >= 3)
            cross += 1;
        }
      }
      const area = shot.width * shot.height;
      assert.ok(sign > area / 3, `the red of the sign: ${sign} of ${area} pixels`);
      assert.ok(cross > area / 20, `the white cross: ${cross} of ${area} pixels`);
      await page.closeAll();
    });
  }

  // Each focus indicator, against what it sits on: shown by Tab, compared with the same place blurred.
  const FOCUS = [
    { name: "phone", options: phone(360) },
    { name: "dark phone", options: { ...phone(360), colorScheme: "dark" } },
    { name: "phone in forced colours", options: { ...phone(360), forcedColors: "active" } },
    { name: "desktop", options: DESKTOP.options },
    { name: "desktop in forced colours", options: { ...DESKTOP.options, forcedColors: "active" } },
  ];
  for (const { name, options } of FOCUS) {
    test(`${name}: every focus indicator shows at 3:1`, async () => {
      const page = await freshPage(options);
      const checkFocused = async (label) => {
        await page.waitForFunction(() => document.activeElement !== document.body);
        const focused = await page.evaluateHandle(() => document.activeElement);
        const shown = await pixels(page, focused, 4);
        await focused.evaluate((element) => element.blur());
        const plain = await pixels(page, focused, 4);
        await focused.evaluate((element) => element.focus());
        const { width, height } = await focused.boundingBox();
        const changed = indicatorPixels(plain, shown);
        assert.ok(
          changed >= 2 * (width + height),
          `${label}: ${changed} pixels change by 3:1, around ${width} × ${height}`,
        );
      };
      // The page's Tab order, from the first box to About.
      const stops = 13;
      await box(page, INPUTS.metalStock).focus();
      for (let step = 0; step < stops; step += 1) {
        if (step > 0) await page.keyboard.press("Tab");
        const label = await page.evaluate(
          () =>
            document.activeElement.getAttribute("aria-label") ?? document.activeElement.textContent,
        );
        await checkFocused(label);
      }
      await page.keyboard.press("F1");
      await checkFocused("About: OK");
      await page.keyboard.press("Tab");
      await checkFocused("About: the memo");
      await page.closeAll();
    });
  }

  test("a tap leaves no hover face on Calcola or Reset", async () => {
    const page = await freshPage(phone(360));
    const faces = () =>
      page.evaluate(() =>
        ["XiButton1", "Button2", "About1"].map((id) => {
          const style = getComputedStyle(document.getElementById(id));
          return `${style.backgroundImage} ${style.backgroundColor} ${style.borderColor}`;
        }),
      );
    const before = await faces();
    await box(page, INPUTS.metalRequirement).fill("100");
    await button(page, "Calcola").tap();
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
    await page.locator("body").evaluate(() => document.activeElement.blur());
    assert.deepEqual(await faces(), before);
    await button(page, "Reset").tap();
    await page.locator("body").evaluate(() => document.activeElement.blur());
    assert.deepEqual(await faces(), before);
    await page.closeAll();
  });
});

describe("a finger on the level controls", () => {
  // Touches sent as the phone's screen sends them, held as long as the test needs.
  async function finger(page) {
    const cdp = await page.context().newCDPSession(page);
    const send = (type, points) =>
      cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
    return {
      async down(locator) {
        const where = await locator.boundingBox();
        this.point = { x: where.x + where.width / 2, y: where.y + where.height / 2 };
        await send("touchStart", [this.point]);
      },
      async move(x, y) {
        this.point = { x, y };
        await send("touchMove", [this.point]);
      },
      up: () => send("touchEnd", []),
    };
  }
  const focusState = (page) =>
    page.evaluate(() => ({
      focused: document.activeElement.getAttribute("aria-label"),
      inputMode: document.activeElement.inputMode,
    }));

  const TAPS = [
    { name: "up in an unlimited control", control: INPUTS.crystalLevel, arrow: "up", shown: "2" },
    {
      name: "down in an unlimited control",
      control: INPUTS.deuteriumLevel,
      arrow: "down",
      shown: "0",
    },
    { name: "up in the metal level", control: INPUTS.metalLevel, arrow: "up", shown: "2" },
    {
      name: "down at the metal level's minimum",
      control: INPUTS.metalLevel,
      arrow: "down",
      shown: "1",
    },
  ];
  for (const row of TAPS) {
    test(`a tap steps once: ${row.name}`, async () => {
      const page = await freshPage(phone(360));
      await arrows(page, row.control)[row.arrow].tap();
      assert.equal(await level(page, row.control).inputValue(), row.shown);
      // The tap enters the control, as a press does, but asks for no on-screen keyboard.
      assert.deepEqual(await focusState(page), { focused: row.control, inputMode: "none" });
      await page.closeAll();
    });
  }

  test("a tap leaves the level control that had the focus; no box asks for the keyboard", async () => {
    const page = await freshPage(phone(360));
    await level(page, INPUTS.metalLevel).tap();
    await level(page, INPUTS.metalLevel).fill("150");
    const { up } = arrows(page, INPUTS.crystalLevel);
    await up.tap();
    assert.equal(await level(page, INPUTS.metalLevel).inputValue(), "100");
    assert.equal(await level(page, INPUTS.crystalLevel).inputValue(), "2");
    assert.deepEqual(await focusState(page), { focused: INPUTS.crystalLevel, inputMode: "none" });
    // The same control's arrows again: still no keyboard.
    await arrows(page, INPUTS.crystalLevel).down.tap();
    assert.deepEqual(await focusState(page), { focused: INPUTS.crystalLevel, inputMode: "none" });
    assert.equal(await level(page, INPUTS.crystalLevel).inputValue(), "1");
    // A tap inside the box asks for its keyboard again, to type; so does entering it otherwise.
    await level(page, INPUTS.crystalLevel).tap();
    assert.deepEqual(await focusState(page), { focused: INPUTS.crystalLevel, inputMode: "text" });
    await up.tap();
    await page.keyboard.press("Tab");
    assert.deepEqual(await focusState(page), {
      focused: INPUTS.crystalRequirement,
      inputMode: "numeric",
    });
    await page.keyboard.press("Shift+Tab");
    assert.deepEqual(await focusState(page), { focused: INPUTS.crystalLevel, inputMode: "text" });
    // The metal level's own keypad comes back after its arrows too.
    await arrows(page, INPUTS.metalLevel).up.tap();
    await level(page, INPUTS.metalLevel).tap();
    assert.deepEqual(await focusState(page), { focused: INPUTS.metalLevel, inputMode: "numeric" });
    await page.closeAll();
  });

  test("a held arrow repeats, stops while the finger slides off, resumes when it comes back", async () => {
    const page = await freshPage(phone(360));
    const value = async () => Number(await level(page, INPUTS.deuteriumLevel).inputValue());
    const touch = await finger(page);
    const { up } = arrows(page, INPUTS.deuteriumLevel);
    await touch.down(up);
    await page.waitForFunction(() => Number(document.getElementById("dpo").value) >= 4);
    const where = await up.boundingBox();
    await touch.move(where.x - 150, where.y + 200);
    const off = await value();
    // Ten repeat intervals' worth of waiting: no step while the finger is off the arrow.
    await page.evaluate(() => new Promise((done) => setTimeout(done, 1000)));
    assert.equal(await value(), off);
    await touch.move(where.x + where.width / 2, where.y + where.height / 2);
    await page.waitForFunction(
      (last) => Number(document.getElementById("dpo").value) >= last + 2,
      off,
    );
    await touch.move(where.x - 150, where.y + 200);
    const lifted = await value();
    await touch.up();
    assert.equal(await value(), lifted, "lifted off the arrow: no last step");
    assert.deepEqual(await focusState(page), { focused: INPUTS.deuteriumLevel, inputMode: "none" });
    await page.closeAll();
  });

  // Amounts and the metal level (1 to 100) are never negative: a number keypad. A temperature
  // often is, and the crystal and deuterium levels can be; the number keypads of some phones
  // have no minus, so those boxes keep the keyboard whose number row has one.
  const KEYBOARDS = [
    { name: INPUTS.metalStock, keyboard: "numeric" },
    { name: INPUTS.metalLevel, keyboard: "numeric" },
    { name: INPUTS.metalRequirement, keyboard: "numeric" },
    { name: INPUTS.crystalStock, keyboard: "numeric" },
    { name: INPUTS.crystalLevel, keyboard: "text" },
    { name: INPUTS.crystalRequirement, keyboard: "numeric" },
    { name: INPUTS.deuteriumStock, keyboard: "numeric" },
    { name: INPUTS.deuteriumLevel, keyboard: "text" },
    { name: INPUTS.deuteriumRequirement, keyboard: "numeric" },
    { name: INPUTS.temperature, keyboard: "text" },
  ];
  test("each box opens the keyboard its numbers need", async () => {
    const page = await freshPage(phone(360));
    for (const { name, keyboard } of KEYBOARDS)
      assert.equal(await control(page, name).evaluate((input) => input.inputMode), keyboard, name);
    await page.closeAll();
  });

  test("Enter is labelled to calculate in every input that calculates on it; boxes stay text", async () => {
    const page = await freshPage(phone(360));
    const inputs = await page.evaluate(() =>
      [...document.querySelectorAll("input")].map((input) => [
        input.getAttribute("aria-label"),
        input.type,
        input.enterKeyHint,
      ]),
    );
    for (const name of FIELD_NAMES) {
      assert.deepEqual(
        inputs.find(([label]) => label === name),
        [name, "text", "go"],
      );
      await box(page, INPUTS.metalRequirement).fill("100");
      await page.getByLabel(name, { exact: true }).focus();
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.getElementById("mmm").value === "54");
      await page.evaluate(() => {
        document.getElementById("mmm").value = "";
      });
    }
    await page.closeAll();
  });
});

describe("accessibility on a phone (axe-core, WCAG 2.2 A and AA)", () => {
  const STATES = [
    { name: "light", options: {} },
    { name: "dark", options: { colorScheme: "dark" } },
    { name: "forced colours", options: { forcedColors: "active" } },
  ];
  for (const state of STATES) {
    for (const opened of ["", "About", "the error box"]) {
      test(`no violation in ${state.name}${opened ? ` with ${opened} open` : ""}`, async () => {
        const page = await freshPage({ ...phone(360), bypassCSP: true, ...state.options });
        await box(page, INPUTS.metalRequirement).fill("100");
        await page.keyboard.press("Insert");
        if (opened === "About") await page.keyboard.press("F1");
        if (opened === "the error box") {
          await box(page, INPUTS.metalStock).fill("x");
          await page.keyboard.press("Insert");
        }
        assert.deepEqual(await axeViolations(page), []);
        await page.closeAll();
      });
    }
  }
});
