// The page as a player meets it, in Debian's Chromium: keys, clicks, the clipboard, the dialogs,
// opening from disk, reloading offline and a phone's screen. Controls are found by role and
// accessible name, as a screen reader finds them.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { after, before, describe, test } from "node:test";
import { createRequire } from "node:module";
import {
  FIELD_NAMES, INPUTS, RESULT_NAMES, box, button, calcAnswers, control, fileUrl, fillFields,
  launch, launchPersistent, level, openPage, results, startServer,
} from "./support.mjs";

const require = createRequire(import.meta.url);
const AXE_SOURCE = await readFile(require.resolve("axe-core/axe.min.js"), "utf-8");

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

async function freshPage(options = {}) {
  const context = await browser.newContext({ locale: "en-US", ...options });
  const page = await openPage(context, server.url);
  page.closeAll = () => context.close();
  return page;
}

const focusedName = (page) => page.evaluate(() => {
  const element = document.activeElement;
  return element?.getAttribute("aria-label") ?? element?.textContent.trim() ?? "";
});

const openDialogName = (page) => page.evaluate(() => {
  const dialog = document.querySelector("dialog[open]");
  return dialog ? document.getElementById(dialog.getAttribute("aria-labelledby")).textContent : null;
});

// Types into a control as a user does: it enters by Tab-like focus (text selected), keys follow.
async function typeInto(page, name, text) {
  const target = control(page, name);
  await target.focus();
  await page.keyboard.press("ControlOrMeta+A");
  if (text === "") await page.keyboard.press("Delete");
  else await page.keyboard.type(text);
}

// Puts a text into a control as a paste does: whole, past the typing rules.
async function pasteInto(page, name, text) {
  const target = control(page, name);
  await target.focus();
  await target.evaluate((input, value) => {
    input.value = value;
    input.dispatchEvent(new InputEvent("input", { inputType: "insertFromPaste", bubbles: true }));
  }, text);
}

// The page's answer to one calculation, in pelmoro-calc's form.
async function pageAnswer(page) {
  await page.keyboard.press("Insert");
  const dialog = await openDialogName(page);
  if (dialog === null) return (await results(page)).join("\t");
  const message = await page.locator("#errorbox-message").textContent();
  await page.keyboard.press("Escape");
  return `error\t${message}`;
}

describe("calculating", () => {
  const WORKED_EXAMPLES = [
    { name: "metal level 1 to 100", fields: { [INPUTS.metalRequirement]: "100" },
      shown: { "Metallo: giorni": "0", "Metallo: ore": "1", "Metallo: minuti": "54" } },
    { name: "crystal 500 at level 5 to 10000",
      fields: { [INPUTS.crystalStock]: "500", [INPUTS.crystalLevel]: "5",
                [INPUTS.crystalRequirement]: "10000" },
      shown: { "Cristallo: giorni": "2", "Cristallo: ore": "7", "Cristallo: minuti": "33" } },
    { name: "deuterium level 10 at 40 °C to 50000",
      fields: { [INPUTS.deuteriumLevel]: "10", [INPUTS.temperature]: "40",
                [INPUTS.deuteriumRequirement]: "50000" },
      shown: { "Deuterio: giorni": "6", "Deuterio: ore": "16", "Deuterio: minuti": "39" } },
    { name: "metal level 10 to 1000000",
      fields: { [INPUTS.metalLevel]: "10", [INPUTS.metalRequirement]: "1000000" },
      shown: { "Metallo: giorni": "52", "Metallo: ore": "4", "Metallo: minuti": "57" } },
  ];
  for (const example of WORKED_EXAMPLES) {
    test(`worked example: ${example.name}`, async () => {
      const page = await freshPage();
      for (const [name, text] of Object.entries(example.fields)) await typeInto(page, name, text);
      await page.keyboard.press("Insert");
      for (const [name, text] of Object.entries(example.shown))
        assert.equal(await box(page, name).inputValue(), text, name);
      const others = RESULT_NAMES.filter((name) => !(name in example.shown));
      for (const name of others) assert.equal(await box(page, name).inputValue(), "0", name);
      assert.deepEqual(page.problems, []);
      await page.closeAll();
    });
  }

  // Lines of pelmoro-calc's ten fields; the page's answer to each must be its answer.
  const LINES = [
    ["", "1", "", "", "1", "", "", "1", "", ""],
    ["", "1", "100", "500", "5", "10000", "", "10", "50000", "40"],
    ["12a", "1", "zz", "", "1", "", "", "1", "", ""],
    ["", "1", "zz", "", "1", "", "", "1", "", ""],
    ["1000 ", "1", "", "", "1", "", "", "1", "", ""],
    ["   1000", "1", "5000", "", "1", "", "", "1", "", ""],
    ["   ", "1", "", "", "1", "", "", "1", "", ""],
    ["$3E8", "1", "x7D0", "0X3E8", "1", "+3000", "-$10", "1", "", ""],
    ["$FFFFFFFF", "1", "0x", "", "1", "", "", "1", "", ""],
    ["2147483648", "1", "", "", "1", "", "", "1", "", ""],
    ["-2147483648", "1", "2147483647", "", "0", "2147483647", "", "0", "100", "639"],
    ["", "150", "1000000", "", "1", "", "", "1", "", ""],
    ["", "abc", "1000", "", "abc", "1000", "", "1.5", "1000", ""],
    ["", "1", "", "", "200000", "", "", "1", "", ""],
    ["", "1", "", "", "-200000", "", "", "1", "", ""],
    ["", "1", "", "", "-2147483648", "1000", "", "-2147483648", "1000", ""],
    ["", "-1", "1000", "", "1", "", "", "1", "1000", "700"],
    ["", "1", "", "", "1", "", "", "-120000", "1000", "800"],
    ["", "100", "2147483647", "", "118999", "", "", "119003", "", ""],
    ["", "1", "", "", "1", "", "", "1", "", "èé?"],
    ["", "1", "", "", "1", "", "", "1", "", "-100"],
    ["-5", "1", "-1", "", "1", "", "", "1", "", ""],
    ["", "1", "1000000", "", "20", "1000000", "", "20", "1000000", "-40"],
  ];
  test("the same answers as pelmoro-calc, errors and ∞ included", async () => {
    const expected = await calcAnswers(LINES);
    assert.ok(expected.some((line) => line.startsWith("error\t")), "the table holds errors");
    assert.ok(expected.some((line) => line.includes("∞")), "the table holds a ∞");
    const page = await freshPage();
    for (const [index, fields] of LINES.entries()) {
      await fillFields(page, fields);
      assert.equal(await pageAnswer(page), expected[index], `line ${index}: ${fields.join("|")}`);
    }
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  });

  test("results are written only by a successful calculation", async () => {
    const page = await freshPage();
    await typeInto(page, INPUTS.metalRequirement, "100");
    await page.keyboard.press("Insert");
    const before = await results(page);
    await typeInto(page, INPUTS.metalStock, "12a");
    await page.keyboard.press("Insert");
    assert.equal(await openDialogName(page), "Pelmoro by Tomvar");
    await page.keyboard.press("Escape");
    assert.deepEqual(await results(page), before);
    await page.closeAll();
  });

  test("a screen reader hears the results without the focus moving", async () => {
    const page = await freshPage();
    await typeInto(page, INPUTS.crystalStock, "500");
    await typeInto(page, INPUTS.crystalLevel, "5");
    await typeInto(page, INPUTS.crystalRequirement, "10000");
    await typeInto(page, INPUTS.deuteriumLevel, "0");
    await typeInto(page, INPUTS.deuteriumRequirement, "10");
    await page.keyboard.press("Insert");
    const status = page.getByRole("status");
    await status.getByText("Cristallo: 2 giorni, 7 ore, 33 minuti").waitFor();
    assert.match(await status.textContent(), /Metallo: 0 giorni, 0 ore, 0 minuti/);
    assert.match(await status.textContent(), /Deuterio: la quantità richiesta non sarà mai raggiunta\./);
    assert.equal(await focusedName(page), INPUTS.deuteriumRequirement);
    await page.closeAll();
  });
});

describe("level controls", () => {
  // After typing a text into a control: what it shows, and what a screen reader reads.
  const READINGS = [
    { name: "metal plain", control: INPUTS.metalLevel, text: "50", now: "50", valuetext: null },
    { name: "metal empty reads 1", control: INPUTS.metalLevel, text: "", now: "1", valuetext: "" },
    { name: "metal decimal reads 1", control: INPUTS.metalLevel, text: "1.5", now: "1", valuetext: "1.5" },
    { name: "metal signed", control: INPUTS.metalLevel, text: "+7", now: "7", valuetext: "+7" },
    { name: "crystal empty reads 0", control: INPUTS.crystalLevel, text: "", now: "0", valuetext: "" },
    { name: "crystal large", control: INPUTS.crystalLevel, text: "150000", now: "150000", valuetext: null },
  ];
  for (const row of READINGS) {
    test(`reading: ${row.name}`, async () => {
      const page = await freshPage();
      await typeInto(page, row.control, row.text);
      const spin = level(page, row.control);
      assert.equal(await spin.inputValue(), row.text);
      assert.equal(await spin.getAttribute("aria-valuenow"), row.now);
      assert.equal(await spin.getAttribute("aria-valuetext"), row.valuetext);
      await page.closeAll();
    });
  }

  test("limits as a spin button tells them", async () => {
    const page = await freshPage();
    const metal = level(page, INPUTS.metalLevel);
    assert.deepEqual([await metal.getAttribute("aria-valuemin"), await metal.getAttribute("aria-valuemax")], ["1", "100"]);
    const crystal = level(page, INPUTS.crystalLevel);
    assert.deepEqual([await crystal.getAttribute("aria-valuemin"), await crystal.getAttribute("aria-valuemax")],
                     ["-2147483648", "2147483647"]);
    await page.closeAll();
  });

  // Stepping from a text with the keys and with the arrow buttons.
  const STEPS = [
    { name: "metal up at 100 stays", control: INPUTS.metalLevel, text: "100", key: "ArrowUp", shown: "100" },
    { name: "metal down at 1 stays", control: INPUTS.metalLevel, text: "1", key: "ArrowDown", shown: "1" },
    { name: "metal up from typed 150", control: INPUTS.metalLevel, text: "150", key: "ArrowUp", shown: "100" },
    { name: "metal up from letters", control: INPUTS.metalLevel, text: "", key: "ArrowUp", shown: "2" },
    { name: "crystal down from 0", control: INPUTS.crystalLevel, text: "0", key: "ArrowDown", shown: "-1" },
    { name: "crystal up at the top stays", control: INPUTS.crystalLevel, text: "2147483647", key: "ArrowUp", shown: "2147483647" },
    { name: "deuterium down at the bottom stays", control: INPUTS.deuteriumLevel, text: "-2147483648", key: "ArrowDown", shown: "-2147483648" },
    { name: "deuterium up from hex", control: INPUTS.deuteriumLevel, text: "$10", key: "ArrowUp", shown: "17" },
  ];
  for (const row of STEPS) {
    test(`stepping by key: ${row.name}`, async () => {
      const page = await freshPage();
      await pasteInto(page, row.control, row.text);
      await page.keyboard.press(row.key);
      const spin = level(page, row.control);
      assert.equal(await spin.inputValue(), row.shown);
      assert.equal(await spin.getAttribute("aria-valuenow"), row.shown);
      // The stepped text is selected: typing replaces it.
      await page.keyboard.type("3");
      assert.equal(await spin.inputValue(), "3");
      await page.closeAll();
    });
  }

  test("stepping by the arrow buttons, focus first", async () => {
    const page = await freshPage();
    await typeInto(page, INPUTS.metalLevel, "150");
    const arrows = page.locator(".spin").nth(1).locator(".arrow");
    await arrows.first().click();
    // Pressing an arrow of another control leaves the metal level, which takes its limit.
    assert.equal(await level(page, INPUTS.metalLevel).inputValue(), "100");
    assert.equal(await level(page, INPUTS.crystalLevel).inputValue(), "2");
    assert.equal(await focusedName(page), INPUTS.crystalLevel);
    await arrows.last().click();
    await arrows.last().click();
    assert.equal(await level(page, INPUTS.crystalLevel).inputValue(), "0");
    // A double click steps twice.
    await arrows.first().dblclick();
    assert.equal(await level(page, INPUTS.crystalLevel).inputValue(), "2");
    await page.closeAll();
  });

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

  const LEAVING = [
    { name: "150 becomes 100", control: INPUTS.metalLevel, text: "150", shown: "100" },
    { name: "0 becomes 1", control: INPUTS.metalLevel, text: "0", shown: "1" },
    { name: "letters stay", control: INPUTS.metalLevel, text: "+-", shown: "+-" },
    { name: "unlimited keeps 150000", control: INPUTS.crystalLevel, text: "150000", shown: "150000" },
    { name: "unlimited keeps -5", control: INPUTS.deuteriumLevel, text: "-5", shown: "-5" },
  ];
  for (const row of LEAVING) {
    test(`leaving by Tab: ${row.name}`, async () => {
      const page = await freshPage();
      await typeInto(page, row.control, row.text);
      await page.keyboard.press("Tab");
      assert.equal(await level(page, row.control).inputValue(), row.shown);
      await page.closeAll();
    });
  }

  test("typing: refused keys are refused silently, digits, signs and the separator go in", async () => {
    const page = await freshPage();
    const spin = level(page, INPUTS.crystalLevel);
    await typeInto(page, INPUTS.crystalLevel, "1a2 b-+.x\u00e8");
    assert.equal(await spin.inputValue(), "12-+.");
    assert.equal(await openDialogName(page), null);
    // The other boxes take any text, and the calculation then names it.
    await typeInto(page, INPUTS.metalStock, "1a");
    assert.equal(await box(page, INPUTS.metalStock).inputValue(), "1a");
    assert.deepEqual(page.problems, []);
    await page.closeAll();
  });

  test("pasting any text into a level control, and the level it then reads", async () => {
    const page = await freshPage({ permissions: ["clipboard-read", "clipboard-write"] });
    await page.evaluate(() => navigator.clipboard.writeText("abc"));
    const spin = level(page, INPUTS.crystalLevel);
    await spin.focus();
    await page.keyboard.press("ControlOrMeta+V");
    assert.equal(await spin.inputValue(), "abc");
    assert.equal(await spin.getAttribute("aria-valuenow"), "0");
    await page.keyboard.press("ArrowUp");
    assert.equal(await spin.inputValue(), "1");
    await page.closeAll();
  });

  test("Ins uses a typed level as it stands, the Calcola button after leaving it", async () => {
    const lines = [
      ["", "150", "1000000", "", "1", "", "", "1", "", ""],
      ["", "100", "1000000", "", "1", "", "", "1", "", ""],
    ];
    const [asTyped, limited] = await calcAnswers(lines);
    assert.notEqual(asTyped, limited);
    const page = await freshPage();
    await typeInto(page, INPUTS.metalRequirement, "1000000");
    await typeInto(page, INPUTS.metalLevel, "150");
    await page.keyboard.press("Insert");
    assert.equal((await results(page)).join("\t"), asTyped);
    assert.equal(await level(page, INPUTS.metalLevel).inputValue(), "150");
    await button(page, "Calcola").click();
    assert.equal((await results(page)).join("\t"), limited);
    assert.equal(await level(page, INPUTS.metalLevel).inputValue(), "100");
    await page.closeAll();
  });
});

describe("commands", () => {
  test("Reset empties inputs and results, levels to 1, focus in Metallo posseduto", async () => {
    const page = await freshPage();
    await fillFields(page, ["1", "5", "100", "2", "7", "200", "3", "9", "300", "40"]);
    await page.keyboard.press("Insert");
    await button(page, "Reset").click();
    for (const [index, name] of FIELD_NAMES.entries())
      assert.equal(await control(page, name).inputValue(), index % 3 === 1 ? "1" : "", name);
    for (const name of RESULT_NAMES) assert.equal(await box(page, name).inputValue(), "", name);
    assert.equal(await focusedName(page), INPUTS.metalStock);
    await page.closeAll();
  });

  const CLEAR_BUTTONS = [
    ["Svuota metallo posseduto", INPUTS.metalStock, ""],
    ["Riporta a 1 il livello della miniera di metallo", INPUTS.metalLevel, "1"],
    ["Svuota metallo richiesto", INPUTS.metalRequirement, ""],
    ["Svuota cristallo posseduto", INPUTS.crystalStock, ""],
    ["Riporta a 1 il livello della miniera di cristallo", INPUTS.crystalLevel, "1"],
    ["Svuota cristallo richiesto", INPUTS.crystalRequirement, ""],
    ["Svuota deuterio posseduto", INPUTS.deuteriumStock, ""],
    ["Riporta a 1 il livello della miniera di deuterio", INPUTS.deuteriumLevel, "1"],
    ["Svuota deuterio richiesto", INPUTS.deuteriumRequirement, ""],
    ["Svuota temperatura massima", INPUTS.temperature, ""],
  ];
  test("each clear button clears its input, focuses it and leaves the results", async () => {
    const page = await freshPage();
    await fillFields(page, ["1", "5", "100", "2", "7", "200", "3", "9", "300", "40"]);
    await page.keyboard.press("Insert");
    const shown = await results(page);
    for (const [name, target, after] of CLEAR_BUTTONS) {
      await fillFields(page, ["1", "5", "100", "2", "7", "200", "3", "9", "300", "40"]);
      await button(page, name).click();
      assert.equal(await control(page, target).inputValue(), after, name);
      assert.equal(await focusedName(page), target, name);
      assert.deepEqual(await results(page), shown, name);
    }
    await page.closeAll();
  });

  test("a clear button leaves a level control that had the focus first", async () => {
    const page = await freshPage();
    await typeInto(page, INPUTS.metalLevel, "150");
    await button(page, "Svuota metallo posseduto").click();
    assert.equal(await level(page, INPUTS.metalLevel).inputValue(), "100");
    await page.closeAll();
  });

  test("Tab walks the window's order, focus first in Metallo posseduto", async () => {
    const page = await freshPage();
    assert.equal(await focusedName(page), INPUTS.metalStock);
    const walked = [];
    for (let index = 0; index < 12; index += 1) {
      await page.keyboard.press("Tab");
      walked.push(await focusedName(page));
    }
    assert.deepEqual(walked, [
      INPUTS.metalLevel, INPUTS.metalRequirement, INPUTS.crystalStock, INPUTS.crystalLevel,
      INPUTS.crystalRequirement, INPUTS.deuteriumStock, INPUTS.deuteriumLevel,
      INPUTS.temperature, INPUTS.deuteriumRequirement, "Calcola", "Reset", "About",
    ]);
    await page.closeAll();
  });

  test("Ins and Enter calculate from any input and leave the focus there", async () => {
    const page = await freshPage();
    for (const [name, key] of [[INPUTS.metalStock, "Insert"], [INPUTS.crystalLevel, "Enter"],
                               [INPUTS.temperature, "Enter"], [INPUTS.deuteriumRequirement, "Insert"]]) {
      await page.locator("#Button2").click();
      await typeInto(page, INPUTS.metalRequirement, "100");
      await control(page, name).focus();
      await page.keyboard.press(key);
      assert.equal(await box(page, "Metallo: minuti").inputValue(), "54", `${key} in ${name}`);
      assert.equal(await focusedName(page), name, `${key} in ${name}`);
    }
    // Shift+Ins pastes instead.
    await page.locator("#Button2").click();
    await page.keyboard.press("Shift+Insert");
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "");
    await page.closeAll();
  });

  test("F1 and the About button open About; OK, Enter and Escape close it", async () => {
    const page = await freshPage();
    for (const [open, close] of [["F1", "OK"], ["About", "Enter"], ["F1", "Escape"]]) {
      await typeInto(page, INPUTS.crystalStock, "7");
      if (open === "F1") await page.keyboard.press("F1");
      else await button(page, "About").click();
      assert.equal(await openDialogName(page), "About", open);
      const dialog = page.getByRole("dialog", { name: "About" });
      assert.equal(await focusedName(page), "OK");
      if (close === "OK") await dialog.getByRole("button", { name: "OK" }).click();
      else await page.keyboard.press(close);
      assert.equal(await openDialogName(page), null, close);
      const expected = open === "F1" ? INPUTS.crystalStock : "About";
      assert.equal(await focusedName(page), expected, `focus back after ${close}`);
    }
    await page.closeAll();
  });

  test("About shows the picture, name, author, version and the fourteen lines", async () => {
    const page = await freshPage();
    await page.keyboard.press("F1");
    const dialog = page.getByRole("dialog", { name: "About" });
    assert.ok(await dialog.getByRole("img", { name: "Pelmoro" }).isVisible());
    const description = await dialog.getAttribute("aria-describedby");
    const described = await page.evaluate((ids) => ids.split(" ").map((id) =>
      document.getElementById(id).textContent), description);
    assert.deepEqual(described, ["Pelmoro", "by Tomvar", "Versione 1.4"]);
    const memo = await dialog.getByRole("textbox", { name: "Informazioni sul programma" }).inputValue();
    assert.deepEqual(memo.split("\n"), [
      "INUtility sviluppata x il mondo di ", "www.example.org.", "Programma completamente ",
      "freeware.", "Realizzazione NON retribuita.", "", "Tomvar è l'ideatore e il realizzatore ",
      "del programma.", "Se avete bisogno anche voi di un ", "programma su misura o ",
      "semplicemente per info ", "tomvar@example.org.", "", "Buon Lavoro...",
    ]);
    // While it is open the page takes no command.
    await page.keyboard.press("Insert");
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "");
    await page.closeAll();
  });

  test("the error box: its caption, the message with its full stop, OK focused", async () => {
    const page = await freshPage();
    for (const close of ["OK", "Enter", "Escape"]) {
      await typeInto(page, INPUTS.metalRequirement, "abc!");
      await typeInto(page, INPUTS.deuteriumStock, "zz?");
      await page.keyboard.press("Insert");
      const dialog = page.getByRole("alertdialog", { name: "Pelmoro by Tomvar" });
      assert.ok(await dialog.isVisible());
      assert.equal(await page.locator("#errorbox-message").textContent(),
                   "'zz?' is not a valid integer value.");
      assert.equal(await focusedName(page), "OK");
      if (close === "OK") await dialog.getByRole("button", { name: "OK" }).click();
      else await page.keyboard.press(close);
      assert.equal(await openDialogName(page), null, close);
      assert.equal(await focusedName(page), INPUTS.deuteriumStock, `focus back after ${close}`);
      // The text was not selected again on the way back.
      await page.keyboard.type("1");
      assert.equal(await box(page, INPUTS.deuteriumStock).inputValue(), "zz?1", close);
    }
    await page.closeAll();
  });

  // A message over 300 UTF-16 units shows its first 200 and last 60, cut only between whole
  // characters, as the window's error box does.
  const SUFFIX = "' is not a valid integer value.";
  const LONG_MESSAGES = [
    { name: "ASCII", text: "7".repeat(400),
      shown: `'${"7".repeat(199)}\u2026${"7".repeat(29)}${SUFFIX}` },
    { name: "no cut inside a surrogate pair", text: "\u{1F600}".repeat(300),
      shown: `'${"\u{1F600}".repeat(99)}\u2026${"\u{1F600}".repeat(14)}${SUFFIX}` },
    { name: "no combining mark cut from its letter", text: "e\u0301".repeat(200),
      shown: `'${"e\u0301".repeat(99)}\u2026${"e\u0301".repeat(14)}${SUFFIX}` },
    { name: "300 units are shown whole", text: "7".repeat(300 - 1 - SUFFIX.length),
      shown: `'${"7".repeat(300 - 1 - SUFFIX.length)}${SUFFIX}` },
  ];
  test("a long message is shortened in the middle, as the window's error box shows it", async () => {
    const page = await freshPage();
    for (const { name, text, shown } of LONG_MESSAGES) {
      await pasteInto(page, INPUTS.metalStock, text);
      await page.keyboard.press("Insert");
      assert.equal(await page.locator("#errorbox-message").textContent(), shown, name);
      await page.keyboard.press("Escape");
    }
    await page.closeAll();
  });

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
    assert.equal(message, `'${"7".repeat(199)}\u2026${"7".repeat(29)}' is not a valid integer value.`);
    await page.keyboard.press("Enter");
    assert.equal(await openDialogName(page), null);
    // The box laid out a megabyte again as the page behind the dialog came back; keys that
    // Playwright sends meanwhile can go astray, so the test waits for the next frames.
    await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
    await typeInto(page, INPUTS.metalStock, "");
    assert.equal(await box(page, INPUTS.metalStock).inputValue(), "");
    await typeInto(page, INPUTS.metalRequirement, "100");
    await page.keyboard.press("Insert");
    assert.equal(await openDialogName(page), null, await page.locator("#errorbox-message").textContent());
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
    await page.closeAll();
  });
});

describe("where it runs", () => {
  test("opened from disk, with no server", async () => {
    const context = await browser.newContext();
    const page = await openPage(context, fileUrl());
    await typeInto(page, INPUTS.metalRequirement, "100");
    await page.keyboard.press("Insert");
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
    assert.deepEqual(page.problems, []);
    await context.close();
  });

  test("served, it installs as an app: manifest, icons and service worker", async () => {
    // A browser profile of its own: nothing installs from an incognito one.
    const { context, close } = await launchPersistent();
    const page = await openPage(context, server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    const session = await page.context().newCDPSession(page);
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const manifest = await (await page.request.get(new URL("manifest.webmanifest", server.url).href)).json();
    assert.equal(manifest.lang, "it");
    assert.ok(manifest.icons.some((icon) => icon.sizes === "512x512"));
    await close();
  });

  test("after the first visit, it reloads and calculates offline", async () => {
    const own = await startServer();
    const { context, close } = await launchPersistent();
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
    assert.ok(requests.every((url) => url.startsWith(own.url)), `only the page's own files: ${requests}`);
    assert.deepEqual(page.problems, []);
    await close();
  });

  test("a 360 × 640 phone: nothing scrolls sideways, every control is reached", async () => {
    const page = await freshPage({ viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true });
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 360, `the page is ${width} px wide`);
    const controls = page.locator(".window input, .window button, .window .arrow");
    for (let index = 0; index < await controls.count(); index += 1) {
      const target = controls.nth(index);
      await target.scrollIntoViewIfNeeded();
      const where = await target.boundingBox();
      const name = await target.evaluate((e) => e.id || e.getAttribute("aria-label") || e.className);
      assert.ok(where.x >= 0 && where.x + where.width <= 360, `${name} lies within the width`);
    }
    await page.getByRole("textbox", { name: INPUTS.metalRequirement }).tap();
    await page.keyboard.type("100");
    await button(page, "Calcola").tap();
    assert.equal(await box(page, "Metallo: minuti").inputValue(), "54");
    await page.closeAll();
  });
});

describe("accessibility (axe-core, WCAG 2.2 A and AA)", () => {
  async function violations(page) {
    await page.evaluate(AXE_SOURCE);
    return page.evaluate(async () => {
      const result = await globalThis.axe.run(document, {
        runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"] },
      });
      return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target).join(", ")}`);
    });
  }
  const STATES = [
    { name: "with results", async set(page) {
      await typeInto(page, INPUTS.metalRequirement, "100");
      await page.keyboard.press("Insert");
    } },
    { name: "with the error box open", async set(page) {
      await typeInto(page, INPUTS.metalStock, "x");
      await page.keyboard.press("Insert");
    } },
    { name: "with About open", async set(page) { await page.keyboard.press("F1"); } },
    { name: "on a phone", options: { viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true },
      async set(page) {
        await typeInto(page, INPUTS.metalRequirement, "100");
        await page.keyboard.press("Insert");
      } },
  ];
  for (const state of STATES) {
    test(`no violation ${state.name}`, async () => {
      const page = await freshPage({ bypassCSP: true, ...state.options });
      await state.set(page);
      assert.deepEqual(await violations(page), []);
      await page.closeAll();
    });
  }
});
