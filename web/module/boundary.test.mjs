// The module's boundary as calc.js gives it to the page, under node: calc.js and the module's glue
// (PELMORO_CORE) bundled as the page bundles them, with the WebAssembly the site inlines for a
// page opened from disk, and no browser. Texts must cross whole (TABs, NULs, quotes, surrogate
// pairs, several bytes a character, mebibytes), every answer has the shape boundary.json gives
// its export, a name that is no field or level control throws, and every answer is a return
// value that leaves nothing behind on the module. Expectations come from the main window's rules
// and the conversion error's wording, worked out by hand.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { test } from "node:test";
import { pathToFileURL } from "node:url";
import vm from "node:vm";
import { build } from "esbuild";
import { siteFile } from "../tools/site-files.mjs";
import BOUNDARY from "./boundary.json" with { type: "json" };

const site = process.env.PELMORO_SITE;
const glue = process.env.PELMORO_CORE;
// core-inline.js is the classic script that hands a page opened from disk the WebAssembly.
vm.runInThisContext(readFileSync(`${site}/${siteFile(site, "core-inline.js")}`, "utf8"));
const wasmBinary = Uint8Array.from(atob(globalThis.PelmoroCoreWasm), (c) => c.charCodeAt(0));

const bundled = await build({
  entryPoints: [new URL("../page/calc.js", import.meta.url).pathname],
  bundle: true,
  format: "esm",
  alias: { "pelmoro-core": glue },
  minify: true,
  write: false,
  logLevel: "warning",
});
const calc = await import(
  `data:text/javascript;base64,${Buffer.from(bundled.outputFiles[0].contents).toString("base64")}`
);
await calc.ready;

// The same module on its own, through its glue, for what calc.js never sends.
const core = await (await import(pathToFileURL(glue).href)).default({ wasmBinary });
function rawAnswer(at) {
  assert.notEqual(at, 0, "an answer, not out of memory");
  try {
    return JSON.parse(core.UTF8ToString(at));
  } finally {
    core._free(at);
  }
}

// Whether value has shape, in boundary.json's notation.
function conforms(value, shape) {
  if (shape === "string" || shape === "boolean") return typeof value === shape;
  if (shape === "integer") return Number.isInteger(value);
  if (shape === "null") return value === null;
  if (Array.isArray(shape))
    return Array.isArray(value) && value.every((v) => conforms(v, shape[0]));
  if (shape.oneOf) return shape.oneOf.some((one) => conforms(value, one));
  if (value === null || typeof value !== "object" || Array.isArray(value)) return false;
  const names = Object.keys(shape);
  return (
    Object.keys(value).length === names.length &&
    names.every((name) => name in value && conforms(value[name], shape[name]))
  );
}
// answer, held to the shape its export's answers have.
function shaped(answer, name) {
  const shape = BOUNDARY.exports[name].answer;
  assert.ok(conforms(answer, shape), `${JSON.stringify(answer)} as ${name} answers`);
  return answer;
}

test("the module's exports are those boundary.json writes down", () => {
  const exported = Object.keys(core).filter((name) => name.startsWith("_pelmoro_"));
  assert.deepEqual(
    exported.sort(),
    Object.keys(BOUNDARY.exports)
      .map((name) => `_${name}`)
      .sort(),
  );
});

const SUFFIX = "' is not a valid integer value.";
const METAL = "mpo";
const CRYSTAL = "kpo";

test("the facts the page shares with the window", () => {
  assert.deepEqual(shaped(calc.facts, "pelmoro_facts"), {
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
  {
    // Three worked examples at once, one per resource: a text read from another field's place
    // would change a resource's answer.
    name: "every field its own text",
    texts: {
      ...{ mp: "0", mpo: "10", mr: "1000000", kp: "500", kpo: "5", kr: "10000" },
      ...{ dp: "0", dpo: "10", dr: "50000", maxt: "40" },
    },
    answer: {
      results: [
        ["52", "4", "57"],
        ["2", "7", "33"],
        ["6", "16", "39"],
      ],
      announcement:
        "Metallo: 52 giorni, 4 ore, 57 minuti. Cristallo: 2 giorni, 7 ore, 33 minuti. " +
        "Deuterio: 6 giorni, 16 ore, 39 minuti.",
    },
  },
  {
    // A level that is no number reads as its minimum; its two bytes, counted as one character,
    // would move every text after it.
    name: "a character of two bytes before nine texts",
    texts: {
      ...{ mp: "", mpo: "\u00e9", mr: "100", kp: "500", kpo: "5", kr: "10000" },
      ...{ dp: "", dpo: "10", dr: "50000", maxt: "40" },
    },
    answer: {
      results: [
        ["0", "1", "54"],
        ["2", "7", "33"],
        ["6", "16", "39"],
      ],
      announcement:
        "Metallo: 0 giorni, 1 ora, 54 minuti. Cristallo: 2 giorni, 7 ore, 33 minuti. " +
        "Deuterio: 6 giorni, 16 ore, 39 minuti.",
    },
  },
  {
    name: "a minus sign of three bytes, last",
    texts: { ...withCrystalStock("500"), maxt: "\u221240" },
    answer: { error: `'\u221240${SUFFIX}` },
  },
  {
    name: "a mebibyte in every field, the first one's error",
    texts: Object.fromEntries(
      Object.keys(withCrystalStock("")).map((name, at) => [name, "abcdefghij"[at].repeat(1 << 20)]),
    ),
    answer: { error: `'${"a".repeat(199)}\u2026${"a".repeat(29)}${SUFFIX}` },
  },
];
for (const { name, texts, answer } of CALCULATIONS) {
  test(`calculate: ${name}`, () =>
    assert.deepEqual(shaped(calc.calculate(texts), "pelmoro_calculate"), answer));
}

const STEP = "pelmoro_level_step";
const LEAVE = "pelmoro_level_leave";
const LEVELS = [
  {
    name: "step up at the metal maximum",
    call: () => calc.stepLevel(METAL, "100", 1),
    from: STEP,
    text: "100",
  },
  {
    name: "step down below crystal 0",
    call: () => calc.stepLevel(CRYSTAL, "0", -1),
    from: STEP,
    text: "-1",
  },
  {
    name: "leave 150 in metal",
    call: () => calc.leaveLevel(METAL, "150"),
    from: LEAVE,
    text: "100",
  },
  { name: "leave 0 in metal", call: () => calc.leaveLevel(METAL, "0"), from: LEAVE, text: "1" },
  {
    name: "leave a pasted TAB as it is",
    call: () => calc.leaveLevel(METAL, "5\t"),
    from: LEAVE,
    text: "5\t",
  },
  {
    name: "leave a mebibyte as it is",
    call: () => calc.leaveLevel(CRYSTAL, "x".repeat(1 << 20)),
    from: LEAVE,
    text: "x".repeat(1 << 20),
  },
  {
    name: "set metal to 1",
    call: () => calc.setLevel(METAL, 1),
    from: "pelmoro_level_set",
    text: "1",
  },
];
for (const { name, call, from, text } of LEVELS) {
  test(`level: ${name}`, () => assert.equal(shaped(call(), from), text));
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
  test(`describe: ${name}`, () =>
    assert.deepEqual(shaped(calc.describeLevel(kind, text), "pelmoro_level_describe"), answer));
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
  test(`typing: ${name}`, () =>
    assert.equal(shaped(calc.isTypeable(text, separator), "pelmoro_level_typeable"), typeable));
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
  { name: "no texts at all", call: () => calc.calculate({}) },
  {
    name: "a field named in capitals beside its own",
    call: () => calc.calculate({ ...withCrystalStock("1"), MP: "1" }),
  },
  {
    name: "a number for a text",
    call: () => calc.calculate({ ...withCrystalStock("1"), kp: 500 }),
  },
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
  assert.deepEqual(calc.calculate(withCrystalStock("500")), CALCULATIONS[0].answer);
});

// What calc.js never sends, straight to the module: its own checks and its faults, which are
// faults and never "out of memory".
function rawCalculate(lengths) {
  const at = core._malloc(4 * lengths.length + 16);
  try {
    core.HEAPU32.set(lengths, at >> 2);
    return rawAnswer(core._pelmoro_calculate(at + 4 * lengths.length, at, lengths.length));
  } finally {
    core._free(at);
  }
}
const RAW_FAULTS = [
  { name: "nine texts", lengths: Array(9).fill(0), fault: "9 texts for the 10 fields" },
  { name: "eleven texts", lengths: Array(11).fill(0), fault: "11 texts for the 10 fields" },
  {
    // Longer than any string can be: the length error that copying it raises is a fault.
    name: "a text longer than memory",
    lengths: [...Array(9).fill(0), 0xffffffff],
    fault: /^exception: /,
  },
];
for (const { name, lengths, fault } of RAW_FAULTS) {
  test(`the module's fault: ${name}`, () => {
    const answer = rawCalculate(lengths);
    assert.ok(conforms(answer, BOUNDARY.fault), JSON.stringify(answer));
    if (fault instanceof RegExp) assert.match(answer.fault, fault);
    else assert.equal(answer.fault, fault);
  });
}

test("calc.js throws the module's fault as a TypeError", () => {
  assert.throws(() => calc.stepLevel("mp", "1", 1), {
    name: "TypeError",
    message: 'no level control "mp"',
  });
});

// Memory that cannot grow past what the module holds, as on a phone that refuses more: a text
// bigger than that cannot be handed over. The calculation says so in its error box; the level
// calls, which the page makes on every key, throw the same out-of-memory error.
const TOO_BIG = "7".repeat(64 << 20);
const OUT_OF_MEMORY = [
  {
    name: "a calculation's text",
    call: () =>
      assert.deepEqual(calc.calculate(withCrystalStock(TOO_BIG)), {
        error: BOUNDARY.outOfMemory,
      }),
  },
  {
    name: "a level's text",
    call: () =>
      assert.throws(() => calc.leaveLevel(METAL, TOO_BIG), {
        name: "RangeError",
        message: BOUNDARY.outOfMemory,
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
    assert.deepEqual(calc.calculate(withCrystalStock("500")), CALCULATIONS[0].answer);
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
