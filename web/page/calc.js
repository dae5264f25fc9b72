// The calculation and the rules of the form, from the core and its rules library compiled to
// WebAssembly (the glue, imported as "pelmoro-core"). Texts go in and answers come out: this file
// only moves texts into the module's memory and reads back each export's answer, one JSON text
// it returns (the boundary is written down in web/module/boundary.json), and never computes,
// parses or rounds anything. The core starts loading when this module is first imported.
//
// Errors: a call the page gets wrong (a name that is no field or level control, a text missing)
// or a fault in the module throws a TypeError; the module's memory being unable to hold a text
// or an answer throws a RangeError "out of memory", which calculate gives as its error for the
// box to show.
import PelmoroCore from "pelmoro-core";

const OUT_OF_MEMORY = "out of memory";
const encoder = new TextEncoder();
let core = null;

// What the page shares with the window, once ready (null before): { fields: the ten inputs'
// names in the rules' order, levels: the level controls' names per resource, resetLevel: what
// Reset and a level's clear button set, repeatDelayMs, repeatIntervalMs: a held arrow's repeat }.
export let facts = null;

// The WebAssembly's bytes when they cannot be fetched: opened from disk, the page loads them
// inlined as base64 (core-inline.js, a classic script whose one name is PelmoroCoreWasm, as no
// module can be loaded from disk); served, the glue streams core.wasm and compiles it while it
// downloads (null here).
function inlinedWasm() {
  const decode = () => Uint8Array.from(atob(globalThis.PelmoroCoreWasm), (c) => c.charCodeAt(0));
  if (typeof globalThis.PelmoroCoreWasm === "string") return Promise.resolve(decode());
  if (typeof location === "undefined" || location.protocol !== "file:")
    return Promise.resolve(null);
  return new Promise((done, fail) => {
    const script = document.createElement("script");
    script.src = "core-inline.js";
    script.onload = () => done(decode());
    script.onerror = () => fail(new Error("core-inline.js did not load"));
    document.head.append(script);
  });
}

// Resolves once the functions below may be called. Rejects with an error whose reason is
// "webassembly" where the browser runs no WebAssembly (an old browser, or one whose policy turned
// it off), else "load" (the module or its bytes that did not load).
export const ready = (async () => {
  const unavailable = (reason, message) => Object.assign(new Error(message), { reason });
  if (typeof WebAssembly !== "object") throw unavailable("webassembly", "no WebAssembly");
  try {
    const wasmBinary = await inlinedWasm();
    core = await PelmoroCore(wasmBinary ? { wasmBinary } : {});
    facts = answerOf(core._pelmoro_facts());
  } catch (error) {
    throw unavailable("load", String(error?.message ?? error));
  }
})();

// The answer an export returned, its memory freed.
function answerOf(at) {
  if (at === 0) throw new RangeError(OUT_OF_MEMORY);
  let answer;
  try {
    answer = JSON.parse(core.UTF8ToString(at));
  } finally {
    core._free(at);
  }
  if (answer !== null && typeof answer === "object" && "fault" in answer)
    throw new TypeError(answer.fault);
  return answer;
}

// Memory from the module for the call only: call(at) with size bytes at at, its answer returned.
function withMemory(size, call) {
  const at = core._malloc(Math.max(size, 1));
  if (at === 0) throw new RangeError(OUT_OF_MEMORY);
  try {
    return call(at);
  } finally {
    core._free(at);
  }
}

// texts, back to back in one block of the module's memory for the call only, with a table of
// their lengths before them: call(bytes, lengths, count) with the block's addresses.
function withTextBlock(texts, call) {
  const encoded = texts.map((text) => encoder.encode(text));
  const table = 4 * encoded.length;
  const size = encoded.reduce((sum, bytes) => sum + bytes.length, table);
  return withMemory(size, (at) => {
    // The module's memory may have grown, and its views been replaced, while it was allocated.
    core.HEAPU32.set(
      encoded.map((bytes) => bytes.length),
      at >> 2,
    );
    let next = at + table;
    for (const bytes of encoded) {
      core.HEAPU8.set(bytes, next);
      next += bytes.length;
    }
    return answerOf(call(at + table, at, encoded.length));
  });
}

// call(pointer, length, ...) with each text, each in its own block for the call only.
function withTexts(texts, call) {
  const held = [];
  try {
    for (const text of texts) {
      const bytes = encoder.encode(text);
      const at = core._malloc(Math.max(bytes.length, 1));
      if (at === 0) throw new RangeError(OUT_OF_MEMORY);
      held.push([at, bytes.length]);
      core.HEAPU8.set(bytes, at);
    }
    return answerOf(call(...held.flat()));
  } finally {
    for (const [at] of held) core._free(at);
  }
}

// texts: { field name: its text } for every name in facts.fields, and no other. Returns {
// results: [[days, hours, minutes] per resource], announcement: what a screen reader says of
// them } or { error: the message as the box shows it }.
export function calculate(texts) {
  const extra = Object.keys(texts).find((name) => !facts.fields.includes(name));
  if (extra !== undefined) throw new TypeError(`no field "${extra}"`);
  const missing = facts.fields.find((name) => typeof texts[name] !== "string");
  if (missing !== undefined) throw new TypeError(`no text for field "${missing}"`);
  try {
    return withTextBlock(
      facts.fields.map((name) => texts[name]),
      core._pelmoro_calculate,
    );
  } catch (error) {
    if (error instanceof RangeError && error.message === OUT_OF_MEMORY)
      return { error: OUT_OF_MEMORY };
    throw error;
  }
}

// The text the level control called level shows after one step up (delta 1) or down (-1).
export const stepLevel = (level, text, delta) =>
  withTexts([level, text], (...args) => core._pelmoro_level_step(...args, delta));

// The text it shows once the focus has left it.
export const leaveLevel = (level, text) => withTexts([level, text], core._pelmoro_level_leave);

// The text it shows after being set to value.
export const setLevel = (level, value) =>
  withTexts([level], (...args) => core._pelmoro_level_set(...args, value));

// What a spin button says of it: { now, min, max, text } (text is null when the value's own
// decimal form is on show).
export const describeLevel = (level, text) =>
  withTexts([level, text], core._pelmoro_level_describe);

// Whether typed text may go into a level control, where the locale writes decimals with
// separator.
export const isTypeable = (text, separator) =>
  withTexts([text, separator], core._pelmoro_level_typeable);
