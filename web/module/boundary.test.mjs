// The module's boundary as calc.js gives it to the page, under node: the site's own core.js
// (with its WebAssembly inlined, as opened from disk) and calc.js, no browser. Texts must cross
// whole (TABs, NULs, quotes, surrogate pairs, a mebibyte), every answer has its named fields, a
// name that is no field or level control throws, and every answer is a return value that leaves
// nothing behind on the module. Expectations come from the main window's rules and the
// conversion error's wording, worked out by hand.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import vm from "node:vm";
import { siteFile } from "../tools/site-files.mjs";

const site = process.env.PELMORO_SITE;
const context = vm.createContext({ atob, TextEncoder, TextDecoder, WebAssembly, Uint8Array });
vm.runInContext(
  ["core-inline.js", "core.js", "calc.js"]
    .map((name) => readFileSync(`${site}/${siteFile(site, name)}`, "utf8"))
    .join("\n") + "\nthis.PelmoroCalc = PelmoroCalc;",
  context,
);
const calc = context.PelmoroCalc;
await calc.ready;

const SUFFIX = "' is not a valid integer value.";
const METAL = "mpo";
const CRYSTAL = "kpo";
// Plain objects and arrays of this realm, for deepEqual.
const plain = (value) => JSON.parse(JSON.stringify(value));

test("the facts the page shares with the window", () => {
  assert.deepEqual(plain(calc.facts), {
    fields: ["mp", "mpo", "mr", "kp", "kpo", "kr", "dp", "dpo", "dr", "maxt"],
    levels: ["mpo", "kpo", "dpo"],
    resetLevel: 1,
    repeatDelayMs: 400,
    repeatIntervalMs: 100,
  });
});

// The ten texts by field with a crystal stock of text, everything else as the window starts.
const withCrystalStock = (text) => ({
  ...{ mp: "", mpo: "1", mr: "", kp: text, kpo: "5", kr: "10000" },
  ...{ dp: "", dpo: "1", dr: "", maxt: "" },
});

const CALCULATIONS = [
  {
    name: "the typical request",
    texts: withCrystalStock("500"),
    answer: {
      results: [
        ["0", "0", "0"],
        ["2", "7", "33"],
        ["0", "0", "0"],
      ],
      announcement:
        "Metallo: 0 giorni, 0 ore, 0 minuti. Cristallo: 2 giorni, 7 ore, 33 minuti. " +
        "Deuterio: 0 giorni, 0 ore, 0 minuti.",
    },
  },
  { name: "a pasted TAB", texts: withCrystalStock("5\t00"), answer: { error: `'5\t00${SUFFIX}` } },
  { name: "a NUL", texts: withCrystalStock("12\u0000"), answer: { error: `'12\u0000${SUFFIX}` } },
  {
    name: "quotes, a backslash and a line break",
    texts: withCrystalStock('a"\\b\n'),
    answer: { error: `'a"\\b\n${SUFFIX}` },
  },
  {
    name: "a surrogate pair",
    texts: withCrystalStock("\u{1F600}"),
    answer: { error: `'\u{1F600}${SUFFIX}` },
  },
  {
    name: "a mebibyte, shortened in the middle",
    texts: withCrystalStock("7".repeat(1 << 20)),
    answer: { error: `'${"7".repeat(199)}\u2026${"7".repeat(29)}${SUFFIX}` },
  },
];
for (const { name, texts, answer } of CALCULATIONS) {
  test(`calculate: ${name}`, () => assert.deepEqual(plain(calc.calculate(texts)), answer));
}

const LEVELS = [
  {
    name: "step up at the metal maximum",
    call: () => calc.stepLevel(METAL, "100", 1),
    text: "100",
  },
  { name: "step down below crystal 0", call: () => calc.stepLevel(CRYSTAL, "0", -1), text: "-1" },
  { name: "leave 150 in metal", call: () => calc.leaveLevel(METAL, "150"), text: "100" },
  { name: "leave 0 in metal", call: () => calc.leaveLevel(METAL, "0"), text: "1" },
  { name: "leave a pasted TAB as it is", call: () => calc.leaveLevel(METAL, "5\t"), text: "5\t" },
  {
    name: "leave a mebibyte as it is",
    call: () => calc.leaveLevel(CRYSTAL, "x".repeat(1 << 20)),
    text: "x".repeat(1 << 20),
  },
  { name: "set metal to 1", call: () => calc.setLevel(METAL, 1), text: "1" },
];
for (const { name, call, text } of LEVELS) {
  test(`level: ${name}`, () => assert.equal(call(), text));
}

const DESCRIPTIONS = [
  {
    name: "metal plain",
    kind: METAL,
    text: "50",
    answer: { now: 50, min: 1, max: 100, text: null },
  },
  {
    name: "metal with a TAB",
    kind: METAL,
    text: "5\t",
    answer: { now: 1, min: 1, max: 100, text: "5\t" },
  },
  {
    name: "crystal not a number",
    kind: CRYSTAL,
    text: "a\u0000\u{1F600}",
    answer: { now: 0, min: -2147483648, max: 2147483647, text: "a\u0000\u{1F600}" },
  },
];
for (const { name, kind, text, answer } of DESCRIPTIONS) {
  test(`describe: ${name}`, () => assert.deepEqual(plain(calc.describeLevel(kind, text)), answer));
}

const TYPINGS = [
  { name: "a digit", text: "7", separator: ".", typeable: true },
  { name: "a letter", text: "a", separator: ".", typeable: false },
  { name: "the comma where it is the separator", text: ",", separator: ",", typeable: true },
  { name: "the full stop where the comma is", text: ".", separator: ",", typeable: false },
  { name: "Enter", text: "\r", separator: ".", typeable: false },
  { name: "a smiley", text: "\u{1F600}", separator: ".", typeable: false },
];
for (const { name, text, separator, typeable } of TYPINGS) {
  test(`typing: ${name}`, () => assert.equal(calc.isTypeable(text, separator), typeable));
}

// A wrong name is the page's own fault, never the player's: it throws instead of reaching the
// error box (only the module's memory running out does, as "out of memory").
const FAULTS = [
  {
    name: "a result box as a field",
    call: () => calc.calculate({ ...withCrystalStock("1"), mgg: "1" }),
  },
  {
    name: "a field without its text",
    call: () => calc.calculate({ ...withCrystalStock("1"), maxt: undefined }),
  },
  { name: "the texts as a list", call: () => calc.calculate(Object.values(withCrystalStock("1"))) },
  { name: "step a stock box", call: () => calc.stepLevel("mp", "1", 1) },
  { name: "leave no control", call: () => calc.leaveLevel("", "1") },
  { name: "set a level by its resource's number", call: () => calc.setLevel(0, 1) },
  { name: "describe a level in capitals", call: () => calc.describeLevel("MPO", "1") },
];
for (const { name, call } of FAULTS) {
  test(`fault: ${name}`, () => assert.throws(call, { name: "TypeError" }));
}

test("a fault leaves the next calculation whole", () => {
  assert.throws(() => calc.calculate({ ...withCrystalStock("7"), x: "" }), { name: "TypeError" });
  assert.deepEqual(plain(calc.calculate(withCrystalStock("500"))), CALCULATIONS[0].answer);
});

// Memory that cannot grow past what the module holds, as on a phone that refuses more: a text
// bigger than that cannot be handed over. The calculation says so in its error box; the level
// calls, which the page makes on every key, throw the same out-of-memory error.
const TOO_BIG = "7".repeat(64 << 20);
const OUT_OF_MEMORY = [
  {
    name: "a calculation's text",
    call: () =>
      assert.deepEqual(plain(calc.calculate(withCrystalStock(TOO_BIG))), {
        error: "out of memory",
      }),
  },
  {
    name: "a level's text",
    call: () =>
      assert.throws(() => calc.leaveLevel(METAL, TOO_BIG), {
        name: "RangeError",
        message: "out of memory",
      }),
  },
];
for (const { name, call } of OUT_OF_MEMORY) {
  test(`out of memory: ${name}`, (t) => {
    t.mock.method(WebAssembly.Memory.prototype, "grow", () => {
      throw new RangeError("WebAssembly.Memory.grow(): Maximum memory size exceeded");
    });
    call();
    t.mock.restoreAll();
    assert.deepEqual(plain(calc.calculate(withCrystalStock("500"))), CALCULATIONS[0].answer);
  });
}

// This Emscripten writes WebAssembly's own exceptions only with the legacy try/catch
// instructions, which Firefox warns of as deprecated at every load (a warning its automation
// does not pass on, so the module itself is read): the page's module carries none of them.
test("the module holds no legacy exception-handling instruction", () => {
  const text = execFileSync("wasm-dis", [`${site}/${siteFile(site, "core.wasm")}`], {
    encoding: "utf8",
    maxBuffer: 64 << 20,
  });
  assert.ok(text.includes("(func "), "wasm-dis read the module");
  assert.deepEqual(text.match(/\((try|catch|catch_all|delegate|rethrow|throw)\b/g), null);
});
