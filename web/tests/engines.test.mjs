// The page as a player meets it, in each engine players have: Chromium, Firefox ESR and WebKitGTK
// (PELMORO_ENGINE picks one; all three by default). One table of tests, each named by its
// engine; keys, clicks and pastes are real input events, controls are found by role and
// accessible name, and no test may leave a console error or a policy report behind.
import assert from "node:assert/strict";
import { after, before, describe } from "node:test";
import { ENGINE_NAMES, openTab, startEngine } from "./engines.mjs";
import {
  FIELD_NAMES,
  INPUTS,
  RESULT_NAMES,
  browserSuite,
  calcAnswers,
  fileUrl,
  startServer,
  test,
} from "./support.mjs";

// A held arrow's first repeat, from the rules; the clocks pages read may be coarsened to a
// millisecond or two.
const REPEAT_DELAY_MS = 400;
const CLOCK_GRAIN_MS = 2;
const ENGINES = process.env.PELMORO_ENGINE ? [process.env.PELMORO_ENGINE] : ENGINE_NAMES;
browserSuite(`web_engine_${ENGINES.join("_")}`);

// The page as the window first shows: ready, painted, with the focus in Metallo posseduto (the
// page puts it there once the core is loaded, unless the player has already chosen a control).
async function started(tab) {
  await tab.ready();
  await tab.evaluate(
    () =>
      new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true)))),
  );
  await tab.waitFor(
    "the first focus in Metallo posseduto",
    (name) => nameOf(document.activeElement) === name,
    INPUTS.metalStock,
  );
}

const roleOf = (name) => (FIELD_NAMES.indexOf(name) % 3 === 1 ? "spinbutton" : "textbox");
const ALERT = "Pelmoro by Tomvar";

// Tab helpers in the player's terms.
// Types a text into a control, replacing what it holds.
async function typeInto(tab, name, text) {
  await tab.focus(roleOf(name), name);
  await tab.retype(text);
}
// Puts a text into a control whole, as a paste does, past the typing rules.
function putInto(tab, name, text) {
  return tab.evaluate(
    ([role, n, value]) => {
      const input = locate(role, n);
      input.focus();
      input.value = value;
      input.dispatchEvent(new InputEvent("input", { inputType: "insertFromPaste", bubbles: true }));
    },
    [roleOf(name), name, text],
  );
}
// Pastes a text by the keyboard, through the system's clipboard.
async function pasteInto(tab, name, text) {
  await tab.focus(roleOf(name), name);
  await tab.selectAll();
  // Nothing to paste: the selection is deleted instead.
  if (text === "") await tab.press("Delete");
  else await tab.paste(text);
}
const valueOf = (tab, name) => tab.value(roleOf(name), name);
const results = (tab) => Promise.all(RESULT_NAMES.map((name) => tab.value("textbox", name)));

// Fills the ten inputs with any texts at once, as if each had been pasted.
function fillFields(tab, fields) {
  return tab.evaluate(
    ([names, values]) => {
      names.forEach((name, index) => {
        const input = locate(index % 3 === 1 ? "spinbutton" : "textbox", name);
        input.value = values[index];
        input.dispatchEvent(
          new InputEvent("input", { inputType: "insertFromPaste", bubbles: true }),
        );
      });
    },
    [FIELD_NAMES, fields],
  );
}

// The message of the error box on show, as a screen reader reads its description.
const errorMessage = (tab) =>
  tab.evaluate(() => {
    const dialog = locate("alertdialog", "Pelmoro by Tomvar");
    return document.getElementById(dialog.getAttribute("aria-describedby")).textContent;
  });

// The page's answer to one calculation, in pelmoro-calc's form.
async function pageAnswer(tab) {
  await tab.press("Insert");
  if ((await tab.openDialogName()) === null) return (await results(tab)).join("\t");
  const message = await errorMessage(tab);
  await tab.press("Escape");
  return `error\t${message}`;
}

// What the page's live region said, one entry per change, since the last call.
const startListening = (tab) =>
  tab.evaluate(() => {
    const region = only("status");
    globalThis.heard = [];
    new MutationObserver(() => globalThis.heard.push(region.textContent)).observe(region, {
      childList: true,
      characterData: true,
      subtree: true,
    });
  });
const heard = (tab) => tab.evaluate(() => globalThis.heard.splice(0));

const WORKED_EXAMPLES = [
  {
    name: "metal level 1 to 100",
    fields: { [INPUTS.metalRequirement]: "100" },
    shown: { "Metallo: giorni": "0", "Metallo: ore": "1", "Metallo: minuti": "54" },
  },
  {
    name: "crystal 500 at level 5 to 10000",
    fields: {
      [INPUTS.crystalStock]: "500",
      [INPUTS.crystalLevel]: "5",
      [INPUTS.crystalRequirement]: "10000",
    },
    shown: { "Cristallo: giorni": "2", "Cristallo: ore": "7", "Cristallo: minuti": "33" },
  },
  {
    name: "deuterium level 10 at 40 °C to 50000",
    fields: {
      [INPUTS.deuteriumLevel]: "10",
      [INPUTS.temperature]: "40",
      [INPUTS.deuteriumRequirement]: "50000",
    },
    shown: { "Deuterio: giorni": "6", "Deuterio: ore": "16", "Deuterio: minuti": "39" },
  },
  {
    name: "metal level 10 to 1000000",
    fields: { [INPUTS.metalLevel]: "10", [INPUTS.metalRequirement]: "1000000" },
    shown: { "Metallo: giorni": "52", "Metallo: ore": "4", "Metallo: minuti": "57" },
  },
];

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
  // A NUL is a character like any other: the message quotes the whole text.
  ["1\u00002", "1", "", "", "1", "", "", "1", "", ""],
];

// After pasting a text into a level control: the level it reads and what a screen reader is
// told of it (null: the value's own decimal form is on show).
const READINGS = [
  { name: "metal plain", control: INPUTS.metalLevel, text: "50", now: "50", valuetext: null },
  { name: "metal empty reads 1", control: INPUTS.metalLevel, text: "", now: "1", valuetext: "" },
  {
    name: "metal decimal reads 1",
    control: INPUTS.metalLevel,
    text: "1.5",
    now: "1",
    valuetext: "1.5",
  },
  { name: "metal signed", control: INPUTS.metalLevel, text: "+7", now: "7", valuetext: "+7" },
  {
    name: "crystal empty reads 0",
    control: INPUTS.crystalLevel,
    text: "",
    now: "0",
    valuetext: "",
  },
  {
    name: "crystal large",
    control: INPUTS.crystalLevel,
    text: "150000",
    now: "150000",
    valuetext: null,
  },
  // Past 2^24 a value also goes as its text, which no accessibility tree rounds.
  {
    name: "crystal at the top of the range",
    control: INPUTS.crystalLevel,
    text: "2147483647",
    now: "2147483647",
    valuetext: "2147483647",
  },
  {
    name: "crystal letters read 0",
    control: INPUTS.crystalLevel,
    text: "abc",
    now: "0",
    valuetext: "abc",
  },
  // The whole text, TABs and all: pasting is not filtered.
  {
    name: "crystal with a pasted TAB",
    control: INPUTS.crystalLevel,
    text: "1\t2",
    now: "0",
    valuetext: "1\t2",
  },
  {
    name: "deuterium TABs around a number",
    control: INPUTS.deuteriumLevel,
    text: "\t5\t",
    now: "0",
    valuetext: "\t5\t",
  },
];

// Stepping from a pasted text with the keys.
const STEPS = [
  {
    name: "metal up at 100 stays",
    control: INPUTS.metalLevel,
    text: "100",
    key: "ArrowUp",
    shown: "100",
  },
  {
    name: "metal down at 1 stays",
    control: INPUTS.metalLevel,
    text: "1",
    key: "ArrowDown",
    shown: "1",
  },
  {
    name: "metal up from typed 150",
    control: INPUTS.metalLevel,
    text: "150",
    key: "ArrowUp",
    shown: "100",
  },
  {
    name: "metal up from letters",
    control: INPUTS.metalLevel,
    text: "abc",
    key: "ArrowUp",
    shown: "2",
  },
  {
    name: "crystal up from letters",
    control: INPUTS.crystalLevel,
    text: "abc",
    key: "ArrowUp",
    shown: "1",
  },
  {
    name: "crystal down from 0",
    control: INPUTS.crystalLevel,
    text: "0",
    key: "ArrowDown",
    shown: "-1",
  },
  {
    name: "crystal up at the top stays",
    control: INPUTS.crystalLevel,
    text: "2147483647",
    key: "ArrowUp",
    shown: "2147483647",
  },
  {
    name: "deuterium down at the bottom stays",
    control: INPUTS.deuteriumLevel,
    text: "-2147483648",
    key: "ArrowDown",
    shown: "-2147483648",
  },
  {
    name: "deuterium up from hex",
    control: INPUTS.deuteriumLevel,
    text: "$10",
    key: "ArrowUp",
    shown: "17",
  },
];

const LEAVING = [
  { name: "150 becomes 100", control: INPUTS.metalLevel, text: "150", shown: "100" },
  { name: "0 becomes 1", control: INPUTS.metalLevel, text: "0", shown: "1" },
  { name: "letters stay", control: INPUTS.metalLevel, text: "+-", shown: "+-" },
  { name: "unlimited keeps 150000", control: INPUTS.crystalLevel, text: "150000", shown: "150000" },
  { name: "unlimited keeps -5", control: INPUTS.deuteriumLevel, text: "-5", shown: "-5" },
];

// A dialog is not another control of the window: the focus moving into it leaves no level
// control, so a typed level stays as typed behind it and is there when the focus comes back.
const DIALOGS_OVER_A_TYPED_LEVEL = [
  { name: "About by F1", open: async (tab) => tab.press("F1"), dialog: "About" },
  {
    name: "the error box by Ins",
    dialog: ALERT,
    open: async (tab) => {
      await fillFields(tab, ["x", "1", "", "", "1", "", "", "1", "", ""]);
      await tab.focus("spinbutton", INPUTS.metalLevel);
      await tab.retype("150");
      await tab.press("Insert");
    },
  },
];

const SUFFIX = "' is not a valid integer value.";
// A message over 300 UTF-16 units shows its first 200 and last 60, cut only between whole
// characters, as the window's error box does; shorter ones are shown whole, whatever they hold.
const MESSAGES = [
  { name: "a pasted TAB kept", text: "1\t2", shown: `'1\t2${SUFFIX}` },
  { name: "a NUL kept", text: "a\u0000b", shown: `'a\u0000b${SUFFIX}` },
  {
    name: "ASCII shortened",
    text: "7".repeat(400),
    shown: `'${"7".repeat(199)}\u2026${"7".repeat(29)}${SUFFIX}`,
  },
  {
    name: "no cut inside a surrogate pair",
    text: "\u{1F600}".repeat(300),
    shown: `'${"\u{1F600}".repeat(99)}\u2026${"\u{1F600}".repeat(14)}${SUFFIX}`,
  },
  {
    name: "no combining mark cut from its letter",
    text: "e\u0301".repeat(200),
    shown: `'${"e\u0301".repeat(99)}\u2026${"e\u0301".repeat(14)}${SUFFIX}`,
  },
  {
    name: "300 units are shown whole",
    text: "7".repeat(300 - 1 - SUFFIX.length),
    shown: `'${"7".repeat(300 - 1 - SUFFIX.length)}${SUFFIX}`,
  },
];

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
const SOME_FIELDS = ["1", "5", "100", "2", "7", "200", "3", "9", "300", "40"];

// The rows of the table: name, and what to do in a tab opened on the served page (or on url).
const TESTS = [
  ...WORKED_EXAMPLES.map((example) => ({
    name: `worked example: ${example.name}`,
    async run(tab) {
      for (const [name, text] of Object.entries(example.fields)) await typeInto(tab, name, text);
      for (const [name, text] of Object.entries(example.fields))
        assert.equal(await valueOf(tab, name), text, `typed into ${name}`);
      await tab.press("Insert");
      for (const name of RESULT_NAMES)
        assert.equal(await tab.value("textbox", name), example.shown[name] ?? "0", name);
    },
  })),
  {
    name: "the same answers as pelmoro-calc, errors and ∞ included",
    async run(tab) {
      const expected = await calcAnswers(LINES);
      assert.ok(
        expected.some((line) => line.startsWith("error\t")),
        "the table holds errors",
      );
      assert.ok(
        expected.some((line) => line.includes("∞")),
        "the table holds a ∞",
      );
      for (const [index, fields] of LINES.entries()) {
        await fillFields(tab, fields);
        assert.equal(
          await pageAnswer(tab),
          expected[index],
          `line ${index}: ${JSON.stringify(fields)}`,
        );
      }
    },
  },
  {
    name: "results are written only by a successful calculation",
    async run(tab) {
      await typeInto(tab, INPUTS.metalRequirement, "100");
      await tab.press("Insert");
      const shown = await results(tab);
      await typeInto(tab, INPUTS.metalStock, "12a");
      await tab.press("Insert");
      assert.equal(await tab.openDialogName(), ALERT);
      await tab.press("Escape");
      assert.deepEqual(await results(tab), shown);
    },
  },
  {
    name: "a screen reader hears the results, and hears them again after the same calculation",
    async run(tab) {
      await typeInto(tab, INPUTS.crystalStock, "500");
      await typeInto(tab, INPUTS.crystalLevel, "5");
      await typeInto(tab, INPUTS.crystalRequirement, "10000");
      await typeInto(tab, INPUTS.deuteriumLevel, "0");
      await typeInto(tab, INPUTS.deuteriumRequirement, "10");
      const sentence =
        /Metallo: 0 giorni, 0 ore, 0 minuti.*Cristallo: 2 giorni, 7 ore, 33 minuti.*Deuterio: la quantità richiesta non sarà mai raggiunta\./s;
      await startListening(tab);
      for (const round of ["first", "second"]) {
        await tab.press("Insert");
        await tab.waitFor(`the ${round} sentences`, () =>
          /Cristallo: 2 giorni/.test(only("status").textContent),
        );
        const changes = await heard(tab);
        // A live region is spoken when its text changes: the same text again must come after
        // a change to something else.
        if (round === "second")
          assert.ok(
            changes.some((text) => !/Cristallo: 2 giorni/.test(text)),
            JSON.stringify(changes),
          );
        assert.match(changes.at(-1), sentence, round);
      }
      assert.equal(await tab.focusedName(), INPUTS.deuteriumRequirement);
    },
  },
  {
    name: "the window's caption and the page's title",
    async run(tab) {
      assert.equal(await tab.evaluate(() => document.title), "Pelmoro v 1.4");
      assert.equal(await tab.text("heading", "Pelmoro v 1.4"), "Pelmoro v 1.4");
    },
  },
  ...READINGS.map((row) => ({
    name: `level read after a paste: ${row.name}`,
    async run(tab) {
      await pasteInto(tab, row.control, row.text);
      assert.equal(await valueOf(tab, row.control), row.text);
      assert.equal(await tab.attribute("spinbutton", row.control, "aria-valuenow"), row.now);
      assert.equal(await tab.attribute("spinbutton", row.control, "aria-valuetext"), row.valuetext);
    },
  })),
  {
    name: "level limits as a spin button tells them",
    async run(tab) {
      const limits = (name) =>
        Promise.all(
          ["aria-valuemin", "aria-valuemax"].map((attribute) =>
            tab.attribute("spinbutton", name, attribute),
          ),
        );
      assert.deepEqual(await limits(INPUTS.metalLevel), ["1", "100"]);
      // Without limits there is no range an accessibility tree could hold exactly.
      assert.deepEqual(await limits(INPUTS.crystalLevel), [null, null]);
      assert.deepEqual(await limits(INPUTS.deuteriumLevel), [null, null]);
    },
  },
  ...STEPS.map((row) => ({
    name: `level stepped by key: ${row.name}`,
    async run(tab) {
      await pasteInto(tab, row.control, row.text);
      await tab.press(row.key);
      assert.equal(await valueOf(tab, row.control), row.shown);
      assert.equal(await tab.attribute("spinbutton", row.control, "aria-valuenow"), row.shown);
      // The stepped text is selected: typing replaces it.
      await tab.type("3");
      assert.equal(await valueOf(tab, row.control), "3");
    },
  })),
  ...LEAVING.map((row) => ({
    name: `level left by Tab: ${row.name}`,
    async run(tab) {
      await typeInto(tab, row.control, row.text);
      await tab.press("Tab");
      assert.equal(await valueOf(tab, row.control), row.shown);
    },
  })),
  ...DIALOGS_OVER_A_TYPED_LEVEL.map((row) => ({
    name: `a typed level stays as typed behind ${row.name}`,
    async run(tab) {
      await typeInto(tab, INPUTS.metalLevel, "150");
      await row.open(tab);
      assert.equal(await tab.openDialogName(), row.dialog);
      assert.equal(await valueOf(tab, INPUTS.metalLevel), "150", "behind the dialog");
      await tab.press("Enter");
      assert.equal(await tab.openDialogName(), null);
      assert.equal(await tab.focusedName(), INPUTS.metalLevel);
      assert.equal(await valueOf(tab, INPUTS.metalLevel), "150", "with the focus back");
    },
  })),
  {
    name: "level stepped by the arrow buttons, the focus first",
    async run(tab) {
      const arrow = (name, which) =>
        tab.evaluate(
          ([n, w]) => {
            const box = locate("spinbutton", n)
              .parentElement.querySelector(`.arrow.${w}`)
              .getBoundingClientRect();
            return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
          },
          [name, which],
        );
      const clickArrow = async (name, which, count = 1) => {
        const { x, y } = await arrow(name, which);
        await tab.clickAt(x, y, count);
      };
      await typeInto(tab, INPUTS.metalLevel, "150");
      await clickArrow(INPUTS.crystalLevel, "up");
      // Pressing an arrow of another control leaves the metal level, which takes its limit.
      assert.equal(await valueOf(tab, INPUTS.metalLevel), "100");
      assert.equal(await valueOf(tab, INPUTS.crystalLevel), "2");
      assert.equal(await tab.focusedName(), INPUTS.crystalLevel);
      await clickArrow(INPUTS.crystalLevel, "down");
      await clickArrow(INPUTS.crystalLevel, "down");
      assert.equal(await valueOf(tab, INPUTS.crystalLevel), "0");
      // A double click steps twice.
      await clickArrow(INPUTS.crystalLevel, "up", 2);
      assert.equal(await valueOf(tab, INPUTS.crystalLevel), "2");
    },
  },
  {
    name: "a short press on an arrow steps once, a held one repeats from 400 ms on",
    async run(tab) {
      await typeInto(tab, INPUTS.metalLevel, "1");
      const { x, y } = await tab.evaluate((name) => {
        const box = locate("spinbutton", name)
          .parentElement.querySelector(".arrow.up")
          .getBoundingClientRect();
        return { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      }, INPUTS.metalLevel);
      // When the page handled the press and the release (a listener ahead of the page's own, so
      // the repeat is armed after it), and when the level changed. A timer never runs early, so
      // a release handled less than the delay after the press came before any repeat, however
      // slow the machine.
      const record = () =>
        tab.evaluate((name) => {
          const level = locate("spinbutton", name);
          const seen = { down: null, up: null, steps: [] };
          globalThis.__pelmoroArrow = seen;
          addEventListener("pointerdown", () => (seen.down ??= performance.now()), true);
          addEventListener("pointerup", () => (seen.up ??= performance.now()), true);
          new MutationObserver(() =>
            seen.steps.push({ at: performance.now(), value: level.value }),
          ).observe(level, { attributes: true, attributeFilter: ["aria-valuenow"] });
        }, INPUTS.metalLevel);
      const recorded = () =>
        tab.waitFor("the release to be handled", () => {
          const seen = globalThis.__pelmoroArrow;
          return seen.up === null ? null : { ...seen, steps: [...seen.steps] };
        });
      // A press short of the delay on an idle machine; a busy one may hold it longer than the
      // driver asked, and such a press tells nothing, so it is tried again.
      let short = null;
      for (let attempt = 0; attempt < 8 && !short; attempt += 1) {
        const before = Number(await valueOf(tab, INPUTS.metalLevel));
        await record();
        await tab.holdAt(x, y, 150);
        const seen = await recorded();
        if (seen.up - seen.down < REPEAT_DELAY_MS - CLOCK_GRAIN_MS) short = { before, seen };
      }
      assert.ok(short, "no press was released before the repeat delay in 8 tries");
      assert.equal(
        Number(await valueOf(tab, INPUTS.metalLevel)),
        short.before + 1,
        `a press held ${Math.round(short.seen.up - short.seen.down)} ms steps once`,
      );
      await typeInto(tab, INPUTS.metalLevel, "1");
      await record();
      await tab.holdAt(x, y, 3 * REPEAT_DELAY_MS);
      const held = await recorded();
      assert.ok(held.steps.length >= 2, `a held arrow repeats: ${JSON.stringify(held.steps)}`);
      const first = held.steps[0].at - held.down;
      assert.ok(
        first >= REPEAT_DELAY_MS - CLOCK_GRAIN_MS,
        `the first repeat came ${Math.round(first)} ms into the press`,
      );
    },
  },
  {
    name: "level typing: refused keys are refused, digits, signs and the separator go in",
    async run(tab) {
      await typeInto(tab, INPUTS.crystalLevel, "1a2 b-+.x\u00e8");
      assert.equal(await valueOf(tab, INPUTS.crystalLevel), "12-+.");
      assert.equal(await tab.openDialogName(), null);
      // The other boxes take any text.
      await typeInto(tab, INPUTS.metalStock, "1a");
      assert.equal(await valueOf(tab, INPUTS.metalStock), "1a");
    },
  },
  {
    name: "Ins uses a typed level as it stands, the Calcola button after leaving it",
    async run(tab) {
      const [asTyped, limited] = await calcAnswers([
        ["", "150", "1000000", "", "1", "", "", "1", "", ""],
        ["", "100", "1000000", "", "1", "", "", "1", "", ""],
      ]);
      assert.notEqual(asTyped, limited);
      await typeInto(tab, INPUTS.metalRequirement, "1000000");
      await typeInto(tab, INPUTS.metalLevel, "150");
      await tab.press("Insert");
      assert.equal((await results(tab)).join("\t"), asTyped);
      assert.equal(await valueOf(tab, INPUTS.metalLevel), "150");
      await tab.click("button", "Calcola");
      assert.equal((await results(tab)).join("\t"), limited);
      assert.equal(await valueOf(tab, INPUTS.metalLevel), "100");
    },
  },
  {
    name: "Reset empties inputs and results, levels to 1, focus in Metallo posseduto",
    async run(tab) {
      await fillFields(tab, SOME_FIELDS);
      await tab.press("Insert");
      await tab.click("button", "Reset");
      for (const [index, name] of FIELD_NAMES.entries())
        assert.equal(await valueOf(tab, name), index % 3 === 1 ? "1" : "", name);
      for (const name of RESULT_NAMES) assert.equal(await tab.value("textbox", name), "", name);
      assert.equal(await tab.focusedName(), INPUTS.metalStock);
    },
  },
  {
    // The results' sentences go into the live region a moment after a calculation: Reset within
    // that moment must take them back, or a screen reader speaks results no longer on show.
    // Calcola and Reset run in one script, so Reset comes before the page's own timer whatever
    // the machine's speed; the page's timer runs before one set later for longer.
    name: "Reset right after Calcola leaves nothing to be heard",
    async run(tab) {
      await typeInto(tab, INPUTS.metalRequirement, "100");
      await startListening(tab);
      await tab.evaluate(
        ([calcola, reset]) => {
          locate("button", calcola).click();
          globalThis.shownThen = locate("textbox", "Metallo: minuti").value;
          locate("button", reset).click();
          setTimeout(() => {
            globalThis.saidAfter = only("status").textContent;
          }, 1000);
        },
        ["Calcola", "Reset"],
      );
      const said = await tab.waitFor("a second past Reset", () =>
        "saidAfter" in globalThis ? [globalThis.saidAfter] : null,
      );
      assert.equal(await tab.evaluate(() => globalThis.shownThen), "54", "Calcola calculated");
      assert.deepEqual(said, [""]);
      assert.deepEqual(
        (await heard(tab)).filter((text) => text !== ""),
        [],
        "the live region said something",
      );
      assert.deepEqual(await results(tab), Array(9).fill(""));
    },
  },
  {
    name: "each clear button clears its input, focuses it and leaves the results",
    async run(tab) {
      await fillFields(tab, SOME_FIELDS);
      await tab.press("Insert");
      const shown = await results(tab);
      for (const [name, target, cleared] of CLEAR_BUTTONS) {
        await fillFields(tab, SOME_FIELDS);
        await tab.click("button", name);
        assert.equal(await valueOf(tab, target), cleared, name);
        assert.equal(await tab.focusedName(), target, name);
        assert.deepEqual(await results(tab), shown, name);
      }
      // A level control that had the focus is left first.
      await typeInto(tab, INPUTS.metalLevel, "150");
      await tab.click("button", "Svuota metallo posseduto");
      assert.equal(await valueOf(tab, INPUTS.metalLevel), "100");
    },
  },
  {
    name: "Tab walks the window's order, focus first in Metallo posseduto",
    async run(tab) {
      assert.equal(await tab.focusedName(), INPUTS.metalStock);
      const walked = [];
      for (let index = 0; index < 12; index += 1) {
        await tab.press("Tab");
        walked.push(await tab.focusedName());
      }
      assert.deepEqual(walked, [
        INPUTS.metalLevel,
        INPUTS.metalRequirement,
        INPUTS.crystalStock,
        INPUTS.crystalLevel,
        INPUTS.crystalRequirement,
        INPUTS.deuteriumStock,
        INPUTS.deuteriumLevel,
        INPUTS.temperature,
        INPUTS.deuteriumRequirement,
        "Calcola",
        "Reset",
        "About",
      ]);
    },
  },
  {
    name: "Ins, Enter and the keypad's Enter calculate from any input and leave the focus there",
    async run(tab) {
      for (const [name, key] of [
        [INPUTS.metalStock, "Insert"],
        [INPUTS.crystalLevel, "Enter"],
        [INPUTS.temperature, "NumpadEnter"],
        [INPUTS.metalLevel, "NumpadEnter"],
        [INPUTS.deuteriumRequirement, "Insert"],
      ]) {
        await tab.click("button", "Reset");
        await typeInto(tab, INPUTS.metalRequirement, "100");
        await tab.focus(roleOf(name), name);
        await tab.press(key);
        assert.equal(await tab.value("textbox", "Metallo: minuti"), "54", `${key} in ${name}`);
        assert.equal(await tab.focusedName(), name, `${key} in ${name}`);
      }
      // Shift+Ins is no command.
      await tab.click("button", "Reset");
      await tab.press("Shift+Insert");
      assert.equal(await tab.value("textbox", "Metallo: minuti"), "");
    },
  },
  {
    name: "F1 and the About button open About; OK, Enter and Space close it and Escape does not, the focus comes back",
    async run(tab) {
      for (const [open, close] of [
        ["F1", "OK"],
        ["About", "Enter"],
        ["F1", "Space"],
      ]) {
        await typeInto(tab, INPUTS.crystalStock, "7");
        if (open === "F1") await tab.press("F1");
        else await tab.click("button", "About");
        assert.equal(await tab.openDialogName(), "About", open);
        assert.equal(await tab.focusedName(), "OK");
        if (close === "OK") await tab.click("button", "OK");
        else await tab.press(close);
        assert.equal(await tab.openDialogName(), null, close);
        const expected = open === "F1" ? INPUTS.crystalStock : "About";
        assert.equal(await tab.focusedName(), expected, `focus back after ${close}`);
      }
    },
  },
  {
    name: "About opens again on the control that had its focus, and takes no F1 or Ins",
    async run(tab) {
      await typeInto(tab, INPUTS.metalRequirement, "100");
      await tab.press("F1");
      await tab.press("Tab");
      assert.equal(await tab.focusedName(), "Informazioni sul programma");
      // While it is open the page takes no command.
      await tab.press("Insert");
      await tab.press("F1");
      assert.equal(await tab.openDialogName(), "About");
      assert.equal(await tab.focusedName(), "Informazioni sul programma");
      assert.equal(await tab.value("textbox", "Metallo: minuti"), "");
      await tab.press("Escape");
      assert.equal(await tab.openDialogName(), "About", "Escape in the memo");
      // From the memo Tab goes back to OK, and Shift+Tab to the memo again.
      await tab.press("Tab");
      assert.equal(await tab.focusedName(), "OK");
      await tab.press("Shift+Tab");
      assert.equal(await tab.focusedName(), "Informazioni sul programma");
      // Closed with the memo focused, as a phone's back gesture closes it (no key does).
      await tab.evaluate(() => document.querySelector("dialog[open]").close());
      assert.equal(await tab.focusedName(), INPUTS.metalRequirement);
      await tab.press("F1");
      assert.equal(await tab.focusedName(), "Informazioni sul programma", "the second showing");
      await tab.press("Shift+Tab");
      await tab.press("Enter");
      assert.equal(await tab.openDialogName(), null);
      await tab.press("F1");
      assert.equal(await tab.focusedName(), "OK", "the third showing");
    },
  },
  {
    name: "About shows the picture, name, author, version and the fourteen lines",
    async run(tab) {
      await tab.press("F1");
      const about = await tab.evaluate(() => {
        const dialog = locate("dialog", "About");
        return {
          picture: locate("img", "Pelmoro").closest("dialog") === dialog,
          described: dialog
            .getAttribute("aria-describedby")
            .split(" ")
            .map((id) => document.getElementById(id).textContent),
          memo: locate("textbox", "Informazioni sul programma").value,
        };
      });
      assert.ok(about.picture);
      assert.deepEqual(about.described, ["Pelmoro", "by Tomvar", "Versione 1.4"]);
      assert.deepEqual(about.memo.split("\n"), [
        "INUtility sviluppata x il mondo di ",
        "www.example.org.",
        "Programma completamente ",
        "freeware.",
        "Realizzazione NON retribuita.",
        "",
        "Tomvar è l'ideatore e il realizzatore ",
        "del programma.",
        "Se avete bisogno anche voi di un ",
        "programma su misura o ",
        "semplicemente per info ",
        "tomvar@example.org.",
        "",
        "Buon Lavoro...",
      ]);
    },
  },
  {
    name: "the error box: caption, message with its full stop, OK focused, the focus comes back",
    async run(tab) {
      for (const close of ["OK", "Enter", "Escape"]) {
        await typeInto(tab, INPUTS.metalRequirement, "abc!");
        await typeInto(tab, INPUTS.deuteriumStock, "zz?");
        await tab.press("Insert");
        assert.equal(await tab.openDialogName(), ALERT);
        assert.equal(await errorMessage(tab), "'zz?' is not a valid integer value.");
        assert.equal(await tab.focusedName(), "OK");
        if (close === "OK") await tab.click("button", "OK");
        else await tab.press(close);
        assert.equal(await tab.openDialogName(), null, close);
        assert.equal(await tab.focusedName(), INPUTS.deuteriumStock, `focus back after ${close}`);
        // The text was not selected again on the way back.
        await tab.type("1");
        assert.equal(await valueOf(tab, INPUTS.deuteriumStock), "zz?1", close);
      }
    },
  },
  {
    name: "while the error box is open, Ins and F1 do nothing",
    async run(tab) {
      await typeInto(tab, INPUTS.metalRequirement, "100");
      await tab.press("Insert");
      const shown = await results(tab);
      await typeInto(tab, INPUTS.deuteriumStock, "zz");
      await tab.press("Insert");
      await tab.press("Insert");
      await tab.press("F1");
      assert.equal(await tab.openDialogName(), ALERT);
      assert.equal(await tab.focusedName(), "OK");
      await tab.press("Enter");
      assert.equal(await tab.openDialogName(), null, "one box, closed by one OK");
      assert.equal(await tab.focusedName(), INPUTS.deuteriumStock);
      assert.deepEqual(await results(tab), shown);
    },
  },
  {
    name: "error messages quote the whole text, long ones shortened in the middle",
    async run(tab) {
      for (const { name, text, shown } of MESSAGES) {
        await putInto(tab, INPUTS.metalStock, text);
        await tab.press("Insert");
        assert.equal(await errorMessage(tab), shown, name);
        await tab.press("Escape");
      }
    },
  },
  {
    name: "opened from disk, with no server",
    url: () => fileUrl(),
    async run(tab) {
      await typeInto(tab, INPUTS.metalRequirement, "100");
      await tab.press("Insert");
      assert.equal(await tab.value("textbox", "Metallo: minuti"), "54");
    },
  },
  {
    name: "after the first visit, it reloads and calculates with its server gone",
    ownServer: true,
    ownProfile: true,
    async run(tab, { server }) {
      await tab.evaluate(() => navigator.serviceWorker.ready.then(() => true));
      await tab.reload();
      await started(tab);
      await tab.waitFor(
        "the service worker to control the page",
        () => navigator.serviceWorker.controller !== null,
      );
      await server.close();
      await tab.reload();
      await started(tab);
      await typeInto(tab, INPUTS.crystalStock, "500");
      await typeInto(tab, INPUTS.crystalLevel, "5");
      await typeInto(tab, INPUTS.crystalRequirement, "10000");
      await tab.press("Insert");
      assert.equal(await tab.value("textbox", "Cristallo: minuti"), "33");
    },
  },
];

// Where the player's language matters, each engine again in Italian, which writes decimals with
// a comma: the page must really run in it (the browser's language and its number formats), and a
// level control takes the comma as the locale's decimal separator, and refuses the point.
const ITALIAN = [
  {
    name: "the page's language and number formats are Italian",
    async run(tab) {
      const [language, locale, decimal] = await tab.evaluate(() => [
        navigator.language,
        new Intl.NumberFormat().resolvedOptions().locale,
        new Intl.NumberFormat().formatToParts(1.5).find((part) => part.type === "decimal").value,
      ]);
      assert.match(language, /^it\b/, `navigator.language ${language}`);
      assert.match(locale, /^it\b/, `Intl.NumberFormat's locale ${locale}`);
      assert.equal(decimal, ",");
    },
  },
  {
    name: "a level takes the comma and refuses the point",
    async run(tab) {
      await typeInto(tab, INPUTS.crystalLevel, "1,2.3");
      assert.equal(await valueOf(tab, INPUTS.crystalLevel), "1,23");
      assert.equal(await tab.openDialogName(), null);
    },
  },
];

const RUNS = [
  { label: "", rows: TESTS, locale: undefined },
  { label: " in Italian", rows: ITALIAN, locale: "it-IT" },
].flatMap((suite) => ENGINES.map((engineName) => ({ ...suite, engineName })));

for (const { label, rows, locale, engineName } of RUNS) {
  describe(`${engineName}${label}`, () => {
    let engine;
    let server;
    before(async () => {
      server = await startServer();
      engine = await startEngine(engineName, { locale });
    });
    after(async () => {
      try {
        await engine?.close();
      } finally {
        await server?.close();
      }
    });

    for (const row of rows) {
      test(`${engineName}${label}: ${row.name}`, async () => {
        const own = row.ownServer ? await startServer() : null;
        try {
          const url = row.url ? row.url() : (own ?? server).url;
          const tab = await openTab(engine, url, { ownProfile: row.ownProfile });
          try {
            await started(tab);
            await row.run(tab, { server: own ?? server });
          } finally {
            await tab.close();
          }
        } finally {
          await own?.close().catch(() => {});
        }
      });
    }

    if (engineName === "webkit" && !locale) {
      test("webkit: no console error while the served page loads", async () => {
        const own = await startServer();
        try {
          // The service worker fetches the site's last file once the page's scripts have run.
          const fetched = new Promise((done) =>
            own.server.on("request", (request) => {
              if (request.url.endsWith("/sw.js")) done();
            }),
          );
          assert.deepEqual(await engine.consoleOnLoad(own.url, () => fetched), [], "served");
        } finally {
          await own.close();
        }
      });
    }
  });
}
