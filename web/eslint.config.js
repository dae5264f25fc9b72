// The page's scripts are ES modules that the bundler makes into one classic script (the page also
// runs from file://), beside two classic scripts whose names they share, the core's glue and
// calc.js; the tests and tools are node modules whose callbacks also run inside the page, so they
// see both worlds.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    // The page's modules, which the bundler makes into one classic script.
    files: ["page/*.js"],
    ignores: ["page/calc.js", "page/sw.js"],
    languageOptions: {
      sourceType: "module",
      globals: { ...globals.browser, PelmoroCalc: "readonly" },
    },
  },
  {
    // calc.js is a classic script of its own, beside the core's glue, and defines PelmoroCalc
    // for the page's script, which runs after it.
    files: ["page/calc.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.browser, PelmoroCore: "readonly", PelmoroCoreWasm: "readonly" },
    },
    rules: { "no-unused-vars": ["error", { varsIgnorePattern: "^PelmoroCalc$" }] },
  },
  {
    // The service worker, a classic worker script, with the release's cache name and files from
    // the build's sw-files.js.
    files: ["page/sw.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.serviceworker, PELMORO_RELEASE: "readonly" },
    },
  },
  {
    // The tests' helpers that engines.mjs installs in the page.
    files: ["**/*.mjs"],
    languageOptions: {
      globals: {
        ...globals.node,
        ...globals.browser,
        PelmoroCalc: "readonly",
        locate: "readonly",
        nameOf: "readonly",
        only: "readonly",
      },
    },
  },
];
