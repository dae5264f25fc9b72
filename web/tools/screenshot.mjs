// Takes the README's pictures of the page, at a desktop's width and a phone's in light and dark,
// after the worked example's calculation; the phone's picture is the whole page, as it scrolls.
//   usage: node tools/screenshot.mjs <site folder> <output folder>
import { join } from "node:path";
import { chromium } from "playwright-core";
import { CHROMIUM, CHROMIUM_ARGS } from "../tests/support.mjs";
import { serve } from "./serve.mjs";

const [site, output] = process.argv.slice(2);
const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_ARGS });
const phone = {
  viewport: { width: 360, height: 640 },
  isMobile: true,
  hasTouch: true,
  deviceScaleFactor: 1,
};
const shots = [
  { file: "web-desktop.png", viewport: { width: 800, height: 500 } },
  { file: "web-phone.png", ...phone, colorScheme: "light", fullPage: true },
  { file: "web-phone-dark.png", ...phone, colorScheme: "dark", fullPage: true },
];
for (const { file, fullPage = false, ...options } of shots) {
  const context = await browser.newContext({ ...options, serviceWorkers: "block" });
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => document.documentElement.dataset.ready === "true");
  for (const [name, text] of [
    ["Cristallo posseduto", "500"],
    ["Livello miniera di cristallo", "5"],
    ["Cristallo richiesto", "10000"],
  ])
    await page.getByLabel(name, { exact: true }).fill(text);
  await page.keyboard.press("Insert");
  // Nothing focused, so that the picture shows no caret and no focus ring.
  await page.evaluate(() => document.activeElement.blur());
  await page.screenshot({ path: join(output, file), fullPage });
  await context.close();
}
await browser.close();
server.close();
