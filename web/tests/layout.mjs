// How the page's layout holds up, asked of the page alone, so that every engine's driver (Chromium
// through playwright-core, Firefox through puppeteer-core) can ask the same: boxes that cut their
// text, texts under controls, targets too small or overlapping, a page that scrolls sideways.
import assert from "node:assert/strict";
import { FIELD_NAMES, fillFields } from "./support.mjs";

// Against the width inside a classic scroll bar, where the browser draws one.
export const sidewaysScroll = (page) =>
  page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);

// The inputs and results whose text does not fit their box, with the widths.
export const cutBoxes = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll("input")]
      .filter((input) => input.scrollWidth > input.clientWidth)
      .map(
        (input) =>
          `${input.getAttribute("aria-label")} "${input.value}": ` +
          `${input.scrollWidth} > ${input.clientWidth}`,
      ),
  );

// The longest text a box takes: the widest 32-bit integer.
export const LONGEST_INPUT = "-2147483648";
// The largest deficit at metal level 1 (53 units an hour) takes 4294967295 / (53 / 60) minutes,
// about 3.4 million days. A deuterium mine at a negative level on a scorching planet makes a tiny
// positive amount, and the smallest that still moves a stock near 2^31 adds about 2^-34 a minute:
// about 2^66 minutes to cover 2^32 units, under 10^17 days. Level -395 at 10 million degrees comes
// close: a 17-digit day count, the longest the days box can be given.
export const LONGEST_RESULTS = [
  "-2147483648",
  "1",
  "2147483647",
  "",
  "1",
  "",
  "-2147483648",
  "-395",
  "2147483647",
  "10000000",
];

// Texts a player reads on the window, and whether any runs under a control or out of its box.
export const textClashes = (page) =>
  page.evaluate(() => {
    const controls = [...document.querySelectorAll(".window input, .window button, .arrow")].map(
      (element) => element.getBoundingClientRect(),
    );
    const texts = [
      ...document.querySelectorAll(
        ".fieldlabel, .rowlabel, .templabel, .panel, .caption, .window button",
      ),
    ].filter(
      (element) => element.getClientRects().length > 0 && element.getBoundingClientRect().width > 1,
    );
    const problems = [];
    for (const element of texts) {
      const range = document.createRange();
      range.selectNodeContents(element);
      const inked = range.getBoundingClientRect();
      const own = element.getBoundingClientRect();
      const name = element.textContent.trim();
      if (
        element.scrollWidth > element.clientWidth + 1 ||
        inked.right > own.right + 1 ||
        inked.bottom > own.bottom + 1
      )
        problems.push(`${name} is cut`);
      if (element.tagName !== "BUTTON") {
        for (const control of controls) {
          const across = Math.min(inked.right, control.right) - Math.max(inked.left, control.left);
          const down = Math.min(inked.bottom, control.bottom) - Math.max(inked.top, control.top);
          if (across > 0.5 && down > 0.5) problems.push(`${name} runs under a control`);
        }
      }
    }
    return [...new Set(problems)];
  });

// The targets a finger is offered (boxes, arrows, buttons) that are under 44 × 44 or overlap
// another, found in the page alone, so that any engine's driver can ask.
export const targetClashes = (page) =>
  page.evaluate(() => {
    const targets = [
      ...document.querySelectorAll(".window input:not([readonly]), .window button, .arrow"),
    ].map((element) => ({
      name: element.getAttribute("aria-label") ?? element.className,
      rect: element.getBoundingClientRect(),
      // A level control's own arrows sit inside its box.
      within: element.classList.contains("arrow") ? element.parentElement : element,
    }));
    const problems = [];
    for (const { name, rect } of targets)
      if (rect.width < 44 - 0.01 || rect.height < 44 - 0.01)
        problems.push(`${name} is ${rect.width} × ${rect.height}`);
    targets.forEach((a, i) =>
      targets.slice(i + 1).forEach((b) => {
        const across = Math.min(a.rect.right, b.rect.right) - Math.max(a.rect.left, b.rect.left);
        const down = Math.min(a.rect.bottom, b.rect.bottom) - Math.max(a.rect.top, b.rect.top);
        if (
          across > 0.5 &&
          down > 0.5 &&
          !a.within.contains(b.within) &&
          !b.within.contains(a.within)
        )
          problems.push(`${a.name} and ${b.name} overlap`);
      }),
    );
    return problems;
  });

// The ten inputs at their widest text, and every days box at the longest count a calculation
// gives, by the page alone (any engine's driver can ask).
export async function showLongestInPage(page) {
  await fillFields(page, LONGEST_RESULTS);
  await page.evaluate(() => document.getElementById("XiButton1").click());
  await page.waitForFunction(() => document.getElementById("dgg").value !== "");
  const days = await page.evaluate(() => {
    const longest = document.getElementById("dgg").value;
    for (const id of ["mgg", "kgg"]) document.getElementById(id).value = longest;
    return longest;
  });
  assert.match(days, /^\d{17}$/);
  await fillFields(
    page,
    FIELD_NAMES.map(() => LONGEST_INPUT),
  );
}

export async function layoutProblems(page) {
  const sideways = await sidewaysScroll(page);
  return [
    ...(await cutBoxes(page)),
    ...(await textClashes(page)),
    ...(await targetClashes(page)),
    ...(sideways > 0 ? [`the page scrolls ${sideways} px sideways`] : []),
  ];
}

// What the page shows at the player's text size, at the widths of the narrowest phones: the
// browser's own setting, Chromium's from its developer protocol, Firefox's from its preferences.
export const TEXT_SIZES_PX = [16, 20, 24, 28, 32];
export const NARROW_WIDTHS = [320, 360];
