// The calculation and the rules of the form, from the core and its rules library compiled to
// WebAssembly (core.js, PelmoroCore). Texts go in and answers come out: this file only moves
// texts into the module's memory and reads back each export's answer, one JSON text it returns
// (the boundary is written down in web/module/module.cpp), and never computes, parses or rounds
// anything.
//
// Errors: a call the page gets wrong (a name that is no field or level control, a text missing)
// throws a TypeError; the module's memory being unable to hold a text or an answer throws a
// RangeError "out of memory", which calculate gives as its error for the box to show.
"use strict";

const PelmoroCalc = (() => {
  const OUT_OF_MEMORY = "out of memory";
  const encoder = new TextEncoder();
  let core = null;
  let facts = null;

  // The WebAssembly's bytes when they cannot be fetched: opened from disk, the page loads them
  // inlined as base64 (core-inline.js); served, the glue streams core.wasm and compiles it while
  // it downloads (null here).
  function inlinedWasm() {
    const decode = () => Uint8Array.from(atob(PelmoroCoreWasm), (c) => c.charCodeAt(0));
    if (typeof PelmoroCoreWasm === "string") return Promise.resolve(decode());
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

  // Rejects with an error whose reason is "webassembly" where the browser runs no WebAssembly
  // (an old browser, or one whose policy turned it off), else "load" (a script or the module
  // that did not load).
  const ready = (async () => {
    const unavailable = (reason, message) => Object.assign(new Error(message), { reason });
    if (typeof WebAssembly !== "object") throw unavailable("webassembly", "no WebAssembly");
    try {
      if (typeof PelmoroCore !== "function") throw new Error("core.js did not load");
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

  // Calls call(pointer, length, ...) with each text in the module's memory, for the call only,
  // and returns its answer.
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

  // texts: { field name: its text } for every name in facts.fields, and no other. Returns { results: [[days,
  // hours, minutes] per resource], announcement: what a screen reader says of them } or { error:
  // the message as the box shows it }.
  function calculate(texts) {
    const missing = facts.fields.find((name) => typeof texts[name] !== "string");
    if (missing !== undefined) throw new TypeError(`no text for field "${missing}"`);
    try {
      for (const [name, text] of Object.entries(texts))
        withTexts([name, text], core._pelmoro_field);
      return answerOf(core._pelmoro_calculate());
    } catch (error) {
      if (error instanceof RangeError && error.message === OUT_OF_MEMORY)
        return { error: OUT_OF_MEMORY };
      throw error;
    }
  }

  return {
    // Resolves once the functions below may be called.
    ready,
    // What the page shares with the window, once ready: { fields: the ten inputs' names in the
    // rules' order, levels: the level controls' names per resource, resetLevel: what Reset and a
    // level's clear button set, repeatDelayMs, repeatIntervalMs: a held arrow's repeat }.
    get facts() {
      return facts;
    },
    calculate,
    // The text the level control called level shows after one step up (delta 1) or down (-1).
    stepLevel: (level, text, delta) =>
      withTexts([level, text], (...args) => core._pelmoro_level_step(...args, delta)),
    // The text it shows once the focus has left it.
    leaveLevel: (level, text) => withTexts([level, text], core._pelmoro_level_leave),
    // The text it shows after being set to value.
    setLevel: (level, value) =>
      withTexts([level], (...args) => core._pelmoro_level_set(...args, value)),
    // What a spin button says of it: { now, min, max, text } (text is null when the value's own
    // decimal form is on show).
    describeLevel: (level, text) => withTexts([level, text], core._pelmoro_level_describe),
    // Whether typed text may go into a level control, where the locale writes decimals with
    // separator.
    isTypeable: (text, separator) => withTexts([text, separator], core._pelmoro_level_typeable),
  };
})();
