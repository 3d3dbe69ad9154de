// picture.mjs - the README's picture of the page (./scripts/pictures): the page in headless
// Chromium after a click on Date1's month and an Up.
//     node web/picture.mjs SITE NODE_MODULES OUT.png
import { createRequire } from 'node:module';
import path from 'node:path';
import { serve } from './serve.mjs';

const [site, modules, out] = process.argv.slice(2);
const { chromium } = createRequire(path.resolve(modules, 'x.js'))('playwright-core');
const { origin, close } = await serve(site);
const browser = await chromium.launch({ executablePath: process.env.VESKOT_CHROMIUM || '/usr/bin/chromium',
                                        args: ['--no-sandbox'] });
const page = await browser.newPage({ viewport: { width: 1100, height: 1000 }, deviceScaleFactor: 1 });
await page.goto(origin + '/');
await page.waitForFunction(() => window.veskotFirstFrameMs !== undefined);
const point = await page.evaluate(() => {
    const date1 = Module.veskotPage.controlBox('Date1');
    const box = document.getElementById('screen').getBoundingClientRect();
    const scale = Module.veskotPage.screen().scale;
    return { x: box.left + (date1.x + 36) * scale, y: box.top + (date1.y + 12) * scale };
});
await page.mouse.click(point.x, point.y);
await page.keyboard.press('ArrowUp');
await page.evaluate(() => Module.veskotPage.settled());
await page.screenshot({ path: out, fullPage: true });
await browser.close();
close();
