// The calculation and the level controls' rules, from the core compiled to WebAssembly
// (core.js, PelmoroCore). Texts go in and texts come out: this file only moves them between
// JavaScript strings and the module's buffers, and never computes, parses or rounds anything.
"use strict";

const PelmoroCalc = (() => {
  // The ten fields in the core's order: stock, level and requirement of metal, crystal and
  // deuterium, then the maximum temperature.
  const FIELD_COUNT = 10;

  const encoder = new TextEncoder();
  const decoder = new TextDecoder();
  let core = null;
  // The WebAssembly comes inlined with the glue (core.js), as base64.
  const wasmBinary = Uint8Array.from(atob(PelmoroCoreWasm), (c) => c.charCodeAt(0));
  const ready = PelmoroCore({ wasmBinary }).then((module) => {
    core = module;
  });

  function put(field, text) {
    const bytes = encoder.encode(text);
    const at = core._pelmoro_field(field, bytes.length);
    if (at === 0) throw new RangeError("out of memory");
    core.HEAPU8.set(bytes, at);
  }

  // The answer of the last call as its TAB-separated fields; the last one keeps any TAB of its own.
  function answer(count) {
    const at = core._pelmoro_answer();
    const text = decoder.decode(core.HEAPU8.subarray(at, at + core._pelmoro_answer_length()));
    const fields = [];
    let rest = text;
    while (fields.length + 1 < count) {
      const tab = rest.indexOf("\t");
      if (tab < 0) break;
      fields.push(rest.slice(0, tab));
      rest = rest.slice(tab + 1);
    }
    fields.push(rest);
    return fields;
  }

  // texts: the ten field texts. Returns { results: [[days, hours, minutes] per resource],
  // announcement: what a screen reader says of them } or { error: the message as the box
  // shows it }.
  function calculate(texts) {
    if (texts.length !== FIELD_COUNT) throw new RangeError("ten texts expected");
    try {
      texts.forEach((text, field) => put(field, text));
    } catch (error) {
      return { error: String(error.message) };
    }
    core._pelmoro_calculate();
    const [status, ...fields] = answer(11);
    if (status !== "ok") return { error: fields.join("\t") };
    return {
      results: [fields.slice(0, 3), fields.slice(3, 6), fields.slice(6, 9)],
      announcement: fields[9],
    };
  }

  function levelAnswer(kind, text, call) {
    put(core._pelmoro_level_field(kind), text);
    call();
    return answer(1)[0];
  }

  return {
    ready,
    calculate,
    // The text a level control shows after one step up (delta 1) or down (delta -1).
    stepLevel: (kind, text, delta) =>
      levelAnswer(kind, text, () => core._pelmoro_level_step(kind, delta)),
    // The text it shows once the focus has left it.
    leaveLevel: (kind, text) => levelAnswer(kind, text, () => core._pelmoro_level_leave(kind)),
    // The text it shows after being set to value.
    setLevel: (kind, value) => {
      core._pelmoro_level_set(kind, value);
      return answer(1)[0];
    },
    // What a spin button says of it: { now, min, max, text } (texts; text is null when the
    // value's own decimal form is on show).
    describeLevel: (kind, text) => {
      put(core._pelmoro_level_field(kind), text);
      core._pelmoro_level_describe(kind);
      const [now, min, max, , shown] = answer(5);
      return { now, min, max, text: shown === undefined ? null : shown };
    },
  };
})();
