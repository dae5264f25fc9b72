// Writes the site's scripts and style sheet, minified, into the folder given: page.js, the page's
// modules bundled into one classic script (the page also runs from file://, where a browser
// loads no module script); calc.js, a classic script of its own beside the core's glue whose
// PelmoroCalc stays a global name; and page.css.
import { build } from "esbuild";
import { join } from "node:path";

const [site] = process.argv.slice(2);
if (!site) throw new Error("usage: node tools/bundle.mjs SITE_FOLDER");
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
    entryPoints: [join(page, "calc.js"), join(page, "page.css")],
    outdir: site,
  }),
]);
