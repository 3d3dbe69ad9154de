// The web page in headless Chromium against the native command. The page is served from
// 127.0.0.1 (web/serve.mjs); in it a field is clicked and Up pressed, a month name typed, and
// a spin button held for a second on the page's clock (Playwright's), and after each the
// form's pixels on the page's canvas must equal those of `veskot script`'s shot after the
// same actions. A form opened and saved in the page must give the bytes `save` writes.
// Prints the figures the README quotes: the bytes the page loads, the time to its first
// painted form, and the time of a key Up.
//
// node page_test.mjs SITE VESKOT NODE_MODULES SOURCE WORKDIR
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [site, veskot, modules, source, workdir] = process.argv.slice(2);
const { serve } = await import(path.join(source, 'web/serve.mjs'));
const { chromium } = createRequire(path.resolve(modules, 'x.js'))('playwright-core');
fs.mkdirSync(workdir, { recursive: true });

let failures = 0;
function check(ok, what) {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok)
        failures++;
}

const { origin, served, close } = await serve(site);

// ---- Native side -------------------------------------------------------------------------

// A PNG as `veskot script` writes it (a palette of 1 to 8 bits, or 8-bit RGB or RGBA,
// not interlaced) as { width, height, at(x, y) -> 0xRRGGBB }.
function readPng(file) {
    const data = fs.readFileSync(file);
    let width = 0, height = 0, depth = 8, type = 2, palette = null;
    const idat = [];
    for (let at = 8; at < data.length;) {
        const length = data.readUInt32BE(at), name = data.toString('latin1', at + 4, at + 8);
        const chunk = data.subarray(at + 8, at + 8 + length);
        if (name === 'IHDR')
            [width, height, depth, type] = [chunk.readUInt32BE(0), chunk.readUInt32BE(4), chunk[8], chunk[9]];
        else if (name === 'PLTE')
            palette = chunk;
        else if (name === 'IDAT')
            idat.push(chunk);
        at += 12 + length;
    }
    const channels = type === 3 ? 1 : type === 6 ? 4 : 3;
    const stride = Math.ceil(width * channels * depth / 8);
    const step = Math.max(1, channels * depth / 8); // bytes of one pixel, for the filters
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
        const filter = raw[y * (stride + 1)];
        for (let i = 0; i < stride; i++) {
            const x = raw[y * (stride + 1) + 1 + i];
            const a = i >= step ? rows[y * stride + i - step] : 0;
            const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
            const c = y > 0 && i >= step ? rows[(y - 1) * stride + i - step] : 0;
            const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
            const predictor = [0, a, b, (a + b) >> 1,
                               pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
            rows[y * stride + i] = (x + predictor) & 0xFF;
        }
    }
    return { width, height, at: (x, y) => {
        if (type === 3) {
            const bit = x * depth;
            const byte = rows[y * stride + (bit >> 3)];
            const index = (byte >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
            return (palette[index * 3] << 16) | (palette[index * 3 + 1] << 8) | palette[index * 3 + 2];
        }
        const i = y * stride + x * channels;
        return (rows[i] << 16) | (rows[i + 1] << 8) | rows[i + 2];
    } };
}

function runScript(name, lines) {
    const file = path.join(workdir, name + '.vsk');
    fs.writeFileSync(file, lines.join('\n') + '\n');
    return execFileSync(veskot, ['script', file], { cwd: workdir, encoding: 'utf8' });
}

// A WIN.INI file as script commands that write its keys, after deleting those of the file
// replaced that it lacks.
function iniCommands(file, replaced) {
    const read = (name) => {
        const entries = [];
        let section = '';
        for (const line of fs.readFileSync(name, 'latin1').split(/\r?\n/)) {
            const header = /^\[(.*)\]$/.exec(line);
            const entry = /^([^;=][^=]*)=(.*)$/.exec(line);
            if (header)
                section = header[1];
            else if (entry)
                entries.push({ section, key: entry[1], value: entry[2] });
        }
        return entries;
    };
    const entries = read(file);
    const gone = replaced ? read(replaced).filter((old) => !entries.some((e) => e.section === old.section && e.key === old.key)) : [];
    return [...gone.map((e) => `ini ${e.section} ${e.key} -`),
            ...entries.map((e) => `ini ${e.section} ${e.key} "${e.value.replace(/["\\]/g, '\\$&')}"`)];
}

// ---- The page ----------------------------------------------------------------------------

const browser = await chromium.launch({ executablePath: process.env.VESKOT_CHROMIUM || '/usr/bin/chromium',
                                        args: ['--no-sandbox'] });
const foreign = [];
async function openPage(options = {}) {
    const page = await browser.newPage({ deviceScaleFactor: 1, viewport: { width: 1280, height: 1000 } });
    page.on('request', (r) => { if (!r.url().startsWith(origin) && !r.url().startsWith('data:')) foreign.push(r.url()); });
    page.on('pageerror', (e) => check(false, 'no error in the page: ' + e.message));
    if (options.clock)
        await page.clock.install({ time: 0 });
    await page.goto(origin + '/');
    await page.waitForFunction(() => window.veskotFirstFrameMs !== undefined, null, { polling: 50 });
    return page;
}
// Resolves once the program waits for input with nothing queued; a program that stopped
// (an error in the page) fails the test here rather than hanging it.
function settle(page) {
    let timer;
    const late = new Promise((_, reject) => {
        timer = setTimeout(() => reject(new Error('the page did not come back to its loop')), 15000);
    });
    return Promise.race([page.evaluate(() => Module.veskotPage.settled()), late])
        .finally(() => clearTimeout(timer));
}

// Where a control's client point (x, y) is on the canvas, in CSS pixels, the middle of its block.
async function canvasPoint(page, control, x, y) {
    return page.evaluate(([control, x, y]) => {
        const origin = Module.veskotPage.controlBox(control);
        const box = document.getElementById('screen').getBoundingClientRect();
        const scale = Module.veskotPage.screen().scale;
        return { x: box.left + (origin.x + x + 0.5) * scale, y: box.top + (origin.y + y + 0.5) * scale };
    }, [control, x, y]);
}

const page = await openPage({ clock: true });
await page.clock.pauseAt(1000);
await settle(page);
const rect = await page.evaluate(() => Module.veskotPage.formRect());
const spin = await page.evaluate(() => Module.veskotPage.controlBox('Time1'));
const spinX = spin.width - 4, spinY = 3;
const usIni = path.join(source, 'apps/veskot/win.ini');
const steps = [
    { name: 'click the month of Date1, press Up', native: ['click Date1 36 12', 'press UP'],
      shows: 'Date1.Text', expect: '"Thu 1/25/96 9:05:07 PM"',
      run: async () => {
          const p = await canvasPoint(page, 'Date1', 36, 12);
          await page.mouse.click(p.x, p.y);
          await settle(page);
          await page.keyboard.press('ArrowUp');
      } },
    { name: 'click the month of Date3, type "march"', native: ['click Date3 95 12', 'type Date3 march'],
      shows: 'Date3.Text', expect: '"Wednesday, 1 March 2000"',
      run: async () => {
          const p = await canvasPoint(page, 'Date3', 95, 12);
          await page.mouse.click(p.x, p.y);
          await settle(page);
          await page.keyboard.type('march');
      } },
    { name: 'hold the upper spin button of Time1 for a second: nine steps of its hour',
      shows: 'Time1.Text', expect: '"7:07 PM"',
      native: [`mouse Time1 down ${spinX} ${spinY}`, 'wait 1000', `mouse Time1 up ${spinX} ${spinY}`],
      run: async () => {
          const p = await canvasPoint(page, 'Time1', spinX, spinY);
          await page.mouse.move(p.x, p.y);
          await page.mouse.down();
          await settle(page);
          await page.clock.runFor(1000);
          await page.mouse.up();
      } },
    { name: 'WIN.INI European: the controls read [intl] again',
      native: [...iniCommands(path.join(source, 'examples/european.ini'), usIni), 'wininichange intl'],
      shows: 'Date1.Text', expect: '"Thu 25.01.1996 21:05:07"',
      run: async () => {
          await page.selectOption('#ini', '1');
      } },
];
const script = [...iniCommands(usIni),
                `load "${path.join(source, 'examples/demo.frm')}"`];
steps.forEach((step, i) => script.push(...step.native, `shot step${i}.png`, `get ${step.shows}`));
// What each step does natively, so that the comparison is one of screens that changed.
const texts = runScript('steps', script).trim().split('\n');
steps.forEach((step, i) => check(texts[i] === step.expect, `natively, ${step.shows} is ${step.expect}: ${texts[i]}`));
for (const [i, step] of steps.entries()) {
    await step.run();
    await settle(page);
    const shown = await page.evaluate(() => Module.veskotPage.screen());
    const shot = readPng(path.join(workdir, `step${i}.png`));
    let differ = 0, first = '';
    for (let y = rect.top; y < rect.bottom; y++) {
        for (let x = rect.left; x < rect.right; x++) {
            const a = shown.pixels[y * shown.width + x], b = shot.at(x, y);
            if (a !== b && differ++ === 0)
                first = ` (first at ${x},${y}: page ${a.toString(16)}, native ${b.toString(16)})`;
        }
    }
    check(differ === 0, `${step.name}: the form's ${(rect.right - rect.left) * (rect.bottom - rect.top)} pixels as native` +
          (differ ? `, ${differ} differ${first}` : ''));
}
// A frame is drawn only when something changed: not for time passing with nothing due, nor
// for the mouse moving where nothing follows it.
const frames = await page.evaluate(() => Module.veskotPage.frameCount());
await page.clock.runFor(5000);
const corner = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
await page.mouse.move(corner.left + 3, corner.top + 3);
await page.mouse.move(corner.left + 5, corner.top + 4);
await settle(page);
check(await page.evaluate(() => Module.veskotPage.frameCount()) === frames, 'no frame is drawn when nothing changed');
await page.close();

// ---- Open and Save -----------------------------------------------------------------------

// In the design environment a control is deleted; opening another form then asks whether to
// save the change, in a message box whose loop waits for the page's keys: Escape keeps the
// design, Enter saves it and opens the form. Saved there, the form is what `save` writes of
// the same form loaded for design.
const form = path.join(source, 'examples/booking.frm');
runScript('save', ['runtime 0', `load "${form}"`, 'save native.frm']);
const second = await openPage();
const formFile = () => second.evaluate(() => Module.UTF8ToString(Module._veskot_form_file()).replace(/^.*\//, ''));
const state = () => second.evaluate(() => Module._veskot_state());
// A file that is no form: its message, and the form that was there stays.
const junk = path.join(workdir, 'junk.frm');
fs.writeFileSync(junk, 'no form\n');
await second.setInputFiles('#open', junk);
await second.waitForFunction(() => document.getElementById('message').textContent !== '');
await settle(second);
const message = await second.evaluate(() => document.getElementById('message').textContent);
check(message.includes('junk.frm') && await formFile() === 'demo.frm' && await state() === 0,
      'a file that is no form is refused with its message, and the demo form runs on: ' + JSON.stringify(message.trim()));
await second.click('#design');
await second.waitForFunction(() => Module._veskot_state() === 1);
await settle(second);
const date2 = await canvasPoint(second, 'Date2', 10, 10);
await second.mouse.click(date2.x, date2.y);
await settle(second);
await second.keyboard.press('Delete');
await settle(second);
check(await second.evaluate(() => Module.veskotPage.controlBox('Date2').width === 0), 'Delete in the design environment removes Date2');
const screen = () => second.evaluate(() => Module.veskotPage.screen().pixels.join());
const before = await screen();
await second.setInputFiles('#open', form);
await settle(second);
check(await screen() !== before, 'opening another form shows a message box');
await second.keyboard.press('Escape');
await settle(second);
check(await formFile() === 'demo.frm' && await state() === 1 && await screen() === before,
      'Escape in "Save changes to demo.frm?" closes it and keeps the design');
await second.setInputFiles('#open', form);
await settle(second);
await second.keyboard.press('Enter');
await second.waitForFunction(() => Module.UTF8ToString(Module._veskot_form_file()).endsWith('booking.frm'));
await settle(second);
check(await state() === 1, 'Enter saves the design and opens booking.frm for design');
const kept = await second.evaluate(() => Module.FS.readFile('/forms/demo.frm', { encoding: 'utf8' }));
check(kept.includes('Begin DateEdit Date1') && !kept.includes('Begin DateEdit Date2'), 'the saved demo.frm lacks Date2');
const [download] = await Promise.all([second.waitForEvent('download'), second.click('#save')]);
const saved = fs.readFileSync(await download.path());
check(saved.equals(fs.readFileSync(path.join(workdir, 'native.frm'))),
      `booking.frm saved in the page: the ${saved.length} bytes native save writes`);
check(download.suggestedFilename() === 'booking.frm', 'the download is named booking.frm');

// Run runs the form from the design environment (its F5), Design returns (Ctrl+Break).
await second.click('#run');
await settle(second);
const running = await state();
await second.click('#design');
await settle(second);
check(running === 2 && await state() === 1, 'Run runs the form from the design environment and Design returns');
// Another form opened while the form runs: back to design mode first, then the other form.
await second.click('#run');
await settle(second);
await second.setInputFiles('#open', path.join(source, 'examples/demo.frm'));
await second.waitForFunction(() => Module.UTF8ToString(Module._veskot_form_file()).endsWith('demo.frm'));
await settle(second);
check(await state() === 1, 'a form opened while the form runs from the design environment opens for design');

// The script box prints what `veskot script` prints, and the form comes back after it.
const commands = ['load', 'new Date1 10 10 200 24', 'set Date1.Format "dddd d mmmm yyyy"',
                  'set Date1.Text "12/25/1995"', 'key Date1 UP', 'get Date1.Text', 'get Date1.Nothing',
                  'shot box.png'];
const nativeScript = runScript('box', commands);
await second.fill('#script', commands.join('\n'));
await second.click('#runScript');
await second.waitForFunction(() => document.getElementById('output').textContent !== '');
await settle(second);
const pageScript = await second.evaluate(() => document.getElementById('output').firstChild.textContent);
check(pageScript === nativeScript, 'the script box shows what veskot script prints: ' + JSON.stringify(pageScript));
// The shot it wrote is offered for download, the pixels of the native one.
const [shotDownload] = await Promise.all([second.waitForEvent('download'), second.click('#output a')]);
const pageShot = readPng(await shotDownload.path()), nativeShot = readPng(path.join(workdir, 'box.png'));
let same = pageShot.width === nativeShot.width && pageShot.height === nativeShot.height;
for (let y = 0; same && y < pageShot.height; y++) {
    for (let x = 0; same && x < pageShot.width; x++)
        same = pageShot.at(x, y) === nativeShot.at(x, y);
}
check(shotDownload.suggestedFilename() === 'box.png' && same,
      `the script's shot downloads as box.png, the ${nativeShot.width} x ${nativeShot.height} pixels of the native one`);
check(await formFile() === 'demo.frm' && await state() === 1, 'after the script the design of demo.frm is back');
await second.close();

// ---- Figures -----------------------------------------------------------------------------

// The time to the first painted form: the median of five loads, each in a new page.
served.length = 0;
const firstFrames = [];
let timed = null;
for (let i = 0; i < 5; i++) {
    if (timed)
        await timed.close();
    timed = await openPage();
    firstFrames.push(await timed.evaluate(() => window.veskotFirstFrameMs));
}
const weight = served.reduce((sum, file) => sum + file.bytes, 0) / 5;
firstFrames.sort((a, b) => a - b);
const firstFrame = firstFrames[2];
const keyUp = await timed.evaluate(async () => {
    const canvas = document.getElementById('screen');
    canvas.focus();
    const times = [];
    for (let i = 0; i < 20; i++) {
        const start = performance.now();
        const frame = Module.veskotPage.nextFrame();
        canvas.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowUp', code: 'ArrowUp', bubbles: true }));
        await frame;
        times.push(performance.now() - start);
        canvas.dispatchEvent(new KeyboardEvent('keyup', { key: 'ArrowUp', code: 'ArrowUp', bubbles: true }));
        await Module.veskotPage.settled();
    }
    times.sort((a, b) => a - b);
    return times[times.length >> 1];
});
await timed.close();
console.log(`figure: the page loads ${weight} bytes: ` +
            served.slice(0, served.length / 5).map((f) => `${f.name.slice(1) || 'index.html'} ${f.bytes}`).join(', '));
console.log(`figure: first painted form ${firstFrame.toFixed(0)} ms after navigation (median of 5; ` +
            `${firstFrames.map((t) => t.toFixed(0)).join(', ')})`);
console.log(`figure: key Up to its frame ${keyUp.toFixed(2)} ms (median of 20)`);
check(weight <= 1.5 * 1024 * 1024, 'the page loads at most 1.5 MB');
check(foreign.length === 0, 'the page asks for nothing but its own files' + (foreign.length ? ': ' + foreign.join(' ') : ''));

await browser.close();
close();
process.exit(failures ? 1 : 0);
