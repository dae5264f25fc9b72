// The page's scripts are classic browser scripts (the page also runs from file://), with the
// core's glue and calc.js as their only shared names; the tests and tools are node modules whose
// callbacks also run inside the page, so they see both worlds.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["page/*.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.browser, PelmoroCore: "readonly", PelmoroCoreWasm: "readonly" },
    },
  },
  {
    // The service worker, with the release's cache name and files from the build's sw-files.js.
    files: ["page/sw.js"],
    languageOptions: {
      globals: { ...globals.serviceworker, PELMORO_RELEASE: "readonly" },
    },
  },
  {
    // calc.js defines PelmoroCalc for page.js, which runs after it.
    files: ["page/calc.js"],
    rules: { "no-unused-vars": ["error", { varsIgnorePattern: "^PelmoroCalc$" }] },
  },
  {
    files: ["page/page.js"],
    languageOptions: { globals: { PelmoroCalc: "readonly" } },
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
