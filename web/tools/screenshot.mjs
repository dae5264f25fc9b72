// Takes the README's pictures of the page, at a desktop's width and a phone's, after the worked
// example's calculation.   usage: node tools/screenshot.mjs <site folder> <output folder>
import { join } from "node:path";
import { chromium } from "playwright-core";
import { CHROMIUM, CHROMIUM_ARGS } from "../tests/support.mjs";
import { serve } from "./serve.mjs";

const [site, output] = process.argv.slice(2);
const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
const shots = [
  { file: "web-desktop.png", viewport: { width: 640, height: 520 } },
  { file: "web-phone.png", viewport: { width: 360, height: 640 }, isMobile: true, hasTouch: true,
    deviceScaleFactor: 1 },
];
for (const { file, ...options } of shots) {
  const context = await browser.newContext({ ...options, serviceWorkers: "block" });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
  for (const [name, text] of [["Cristallo posseduto", "500"], ["Livello miniera di cristallo", "5"],
                              ["Cristallo richiesto", "10000"]])
    await page.getByLabel(name, { exact: true }).fill(text);
  await page.keyboard.press("Insert");
  await page.screenshot({ path: join(output, file) });
  await context.close();
}
await browser.close();
server.close();
