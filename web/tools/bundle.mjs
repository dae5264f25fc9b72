// Writes the site's scripts and style sheet, minified, into the folder given: page.js, the page's
// modules bundled into one classic script (the page also runs from file://, where a browser
// loads no module script); calc.js, a classic script of its own whose PelmoroCalc stays a global
// name; sw.js, the service worker; page.css; and core.js, the module's Emscripten glue (its
// PelmoroCore stays global too), beside which make_site.py puts the WebAssembly.
import { build } from "esbuild";
import { join } from "node:path";

const [site, glue] = process.argv.slice(2);
if (!site || !glue) throw new Error("usage: node tools/bundle.mjs SITE_FOLDER CORE_GLUE_JS");
const page = new URL("../page/", import.meta.url).pathname;

const common = {
  minify: true,
  // The texts stay as they are, not escaped, as the page is UTF-8 throughout.
  charset: "utf8",
  logLevel: "warning",
};

await Promise.all([
  build({
    ...common,
    entryPoints: [join(page, "page.js")],
    bundle: true,
    format: "iife",
    // Modules are strict by themselves; the classic script they become must say so.
    banner: { js: '"use strict";' },
    outfile: join(site, "page.js"),
  }),
  build({
    ...common,
    entryPoints: [join(page, "calc.js"), join(page, "sw.js"), join(page, "page.css")],
    outdir: site,
  }),
  build({ ...common, entryPoints: [glue], outfile: join(site, "core.js") }),
]);
