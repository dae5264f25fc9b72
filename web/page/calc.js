// The calculation and the rules of the form, from the core and its rules library compiled to
// WebAssembly (core.js, PelmoroCore). Texts go in and answers come out: this file only moves
// texts into the module's memory and takes each answer, one JSON value the module hands over
// (module.cpp), and never computes, parses or rounds anything.
"use strict";

const PelmoroCalc = (() => {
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
      facts = ask(() => core._pelmoro_facts());
    } catch (error) {
      throw unavailable("load", String(error?.message ?? error));
    }
  })();

  // The answer the call hands over.
  function ask(call) {
    core.answer = undefined;
    call();
    return core.answer;
  }

  function put(bytes, at) {
    if (at === 0) throw new RangeError("out of memory");
    core.HEAPU8.set(bytes, at);
    return at;
  }

  // Calls call(pointer, length, ...) with each text in the module's memory, for the call only.
  function withTexts(texts, call) {
    const held = texts.map((text) => {
      const bytes = encoder.encode(text);
      return [put(bytes, core._malloc(Math.max(bytes.length, 1))), bytes.length];
    });
    try {
      return ask(() => call(...held.flat()));
    } finally {
      for (const [at] of held) core._free(at);
    }
  }

  // texts: the ten field texts, in the order of facts.fields. Returns { results: [[days, hours,
  // minutes] per resource], announcement: what a screen reader says of them } or { error: the
  // message as the box shows it }.
  function calculate(texts) {
    if (texts.length !== facts.fields.length) throw new RangeError("ten texts expected");
    try {
      texts.forEach((text, field) => {
        const bytes = encoder.encode(text);
        put(bytes, core._pelmoro_field(field, bytes.length));
      });
    } catch (error) {
      return { error: String(error.message) };
    }
    return ask(() => core._pelmoro_calculate());
  }

  return {
    // Resolves once the functions below may be called.
    ready,
    // What the page shares with the window, once ready: { fields: the ten inputs' ids in the
    // order calculate takes them, resetLevel: what Reset and a level's clear button set,
    // repeatDelayMs, repeatIntervalMs: a held arrow's repeat }.
    get facts() {
      return facts;
    },
    calculate,
    // The text a level control shows after one step up (delta 1) or down (delta -1).
    stepLevel: (kind, text, delta) =>
      withTexts([text], (at, length) => core._pelmoro_level_step(kind, at, length, delta)),
    // The text it shows once the focus has left it.
    leaveLevel: (kind, text) =>
      withTexts([text], (at, length) => core._pelmoro_level_leave(kind, at, length)),
    // The text it shows after being set to value.
    setLevel: (kind, value) => ask(() => core._pelmoro_level_set(kind, value)),
    // What a spin button says of it: { now, min, max, text } (text is null when the value's own
    // decimal form is on show).
    describeLevel: (kind, text) =>
      withTexts([text], (at, length) => core._pelmoro_level_describe(kind, at, length)),
    // Whether typed text may go into a level control, where the locale writes decimals with
    // separator.
    isTypeable: (text, separator) =>
      withTexts([text, separator], (...texts) => core._pelmoro_level_typeable(...texts)),
  };
})();
