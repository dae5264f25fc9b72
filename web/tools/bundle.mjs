// Writes the site's scripts and style sheet, minified, into the folder given: page.js, the page's
// modules and the module's Emscripten glue (an ES module, which calc.js imports as "pelmoro-core")
// bundled into one classic script (the page also runs from file://, where a browser loads no
// module script); sw.js, the service worker; and page.css. make_site.py puts the WebAssembly
// beside them.
import { build } from "esbuild";
import { join } from "node:path";

const [site, glue] = process.argv.slice(2);
if (!site || !glue) throw new Error("usage: node tools/bundle.mjs SITE_FOLDER CORE_GLUE_MJS");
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
    alias: { "pelmoro-core": glue },
    // Modules are strict by themselves; the classic script they become must say so.
    banner: { js: '"use strict";' },
    outfile: join(site, "page.js"),
  }),
  build({
    ...common,
    entryPoints: [join(page, "sw.js"), join(page, "page.css")],
    outdir: site,
  }),
]);
