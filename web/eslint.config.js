// The page's scripts are ES modules that the bundler makes into one classic script with the core's
// glue (the page also runs from file://); the tests and tools are node modules whose callbacks
// also run inside the page, so they see both worlds.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    // The page's modules, which the bundler makes into one classic script.
    files: ["page/*.js"],
    ignores: ["page/sw.js"],
    languageOptions: { sourceType: "module", globals: globals.browser },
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
        locate: "readonly",
        nameOf: "readonly",
        only: "readonly",
      },
    },
  },
];
