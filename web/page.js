// page.js - the page around the program (veskot.js, veskot.wasm): the canvas that shows the
// stand-in's screen, the queue of the page's keyboard and mouse events that the program's
// presenter takes (platform/win/webpresenter.cpp), and the buttons.
'use strict';

// The event kinds of webpresenter.cpp.
const EVENT = { mouseDown: 1, mouseUp: 2, mouseMove: 3, keyDown: 4, keyUp: 5 };

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const shown = document.createElement('canvas'); // the screen, one pixel a screen pixel
const shownContext = shown.getContext('2d', { alpha: false });
const events = [];
let wake = null; // ends the program's wait for input
let waitTimer = 0;
let scale = 1;
let frames = 0;
let frameWaiters = [];
let settleWaiters = [];

function wakeProgram() {
    if (wake) {
        const resolve = wake;
        wake = null;
        clearTimeout(waitTimer);
        resolve();
    }
}

function queue(event) {
    events.push(event);
    wakeProgram();
}

// The largest whole scale up to twice the device's pixel ratio at which the screen fits the
// page's width; every screen pixel is then scale x scale device pixels.
function chooseScale(width) {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.max(document.documentElement.clientWidth - 32, 320) * ratio;
    let s = Math.max(1, Math.round(2 * ratio));
    while (s > 1 && width * s > room)
        s--;
    return s;
}

var Module = {
    veskotPage: {
        open(width, height, requested) {
            scale = requested > 0 ? requested : chooseScale(width);
            shown.width = width;
            shown.height = height;
            canvas.width = width * scale;
            canvas.height = height * scale;
            const ratio = window.devicePixelRatio || 1;
            canvas.style.width = canvas.width / ratio + 'px';
            canvas.style.height = canvas.height / ratio + 'px';
            context.imageSmoothingEnabled = false;
            canvas.focus(); // the keyboard goes to the form
            return scale;
        },
        // Rows top to bottom of the screen, RGBA, at rgba in the program's memory.
        draw(rgba, top, bottom) {
            const width = shown.width;
            const rows = bottom - top;
            const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * rows * 4);
            shownContext.putImageData(new ImageData(bytes, width, rows), 0, top);
            context.drawImage(shown, 0, top, width, rows, 0, top * scale, width * scale,
                              rows * scale);
            frames++;
            if (frames === 1)
                window.veskotFirstFrameMs = performance.now();
            const waiters = frameWaiters;
            frameWaiters = [];
            waiters.forEach((resolve) => resolve(frames));
            updateButtons();
        },
        // The screen as the canvas shows it, into the program's memory at pixels.
        read(pixels) {
            HEAPU32.set(Module.veskotPage.screen().pixels, pixels >> 2);
        },
        close() {},
        takeEvent() {
            return events.shift();
        },
        wait(ms) {
            if (events.length === 0) {
                const waiters = settleWaiters;
                settleWaiters = [];
                waiters.forEach((resolve) => resolve());
            }
            return new Promise((resolve) => {
                wake = resolve;
                if (ms >= 0)
                    waitTimer = setTimeout(wakeProgram, ms);
            });
        },
        message(text) {
            document.getElementById('message').textContent = text;
        },
        // What a script printed, and the files it wrote (names, one a line) as downloads.
        scriptDone(out, err, status, written) {
            const output = document.getElementById('output');
            output.textContent = out + err + (status !== 0 ? '(exit status ' + status + ')\n' : '');
            for (const name of written.split('\n').filter((n) => n !== '')) {
                const bytes = Module.FS.readFile('/script/' + name);
                const link = document.createElement('a');
                link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
                link.download = name;
                link.textContent = 'Download ' + name;
                output.append(link, '\n');
            }
        },
        // For the browser test and the figures: resolves once the program waits for input with
        // nothing queued; with the frame count once the next frame is drawn.
        settled() {
            return new Promise((resolve) => {
                if (wake && events.length === 0)
                    resolve();
                else
                    settleWaiters.push(resolve);
            });
        },
        frameCount() {
            return frames;
        },
        nextFrame() {
            return new Promise((resolve) => frameWaiters.push(resolve));
        },
        // The screen as the canvas shows it: one pixel of each block, 0x00RRGGBB.
        screen() {
            const width = shown.width, height = shown.height;
            const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
            const pixels = new Uint32Array(width * height);
            for (let y = 0; y < height; y++) {
                for (let x = 0; x < width; x++) {
                    const i = (y * scale * canvas.width + x * scale) * 4;
                    pixels[y * width + x] = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
                }
            }
            return { width, height, scale, pixels };
        },
        controlBox(name) {
            const p = withText(name, (text) => Module._veskot_control_box(text)) >> 2;
            return { x: HEAP32[p], y: HEAP32[p + 1], width: HEAP32[p + 2], height: HEAP32[p + 3] };
        },
        formRect() {
            const p = Module._veskot_form_rect() >> 2;
            return { left: HEAP32[p], top: HEAP32[p + 1], right: HEAP32[p + 2], bottom: HEAP32[p + 3] };
        },
    },
    print(text) {
        console.log(text);
    },
    printErr(text) {
        console.warn(text);
    },
};

// ---- Input ------------------------------------------------------------------------------

function canvasPoint(e) {
    const box = canvas.getBoundingClientRect();
    return {
        x: Math.floor((e.clientX - box.left) * canvas.width / box.width),
        y: Math.floor((e.clientY - box.top) * canvas.height / box.height),
    };
}

let buttonHeld = false;
canvas.addEventListener('mousedown', (e) => {
    if (e.button !== 0)
        return;
    canvas.focus();
    buttonHeld = true;
    const p = canvasPoint(e);
    queue({ kind: EVENT.mouseDown, x: p.x, y: p.y, detail: e.detail });
    e.preventDefault();
});
// While the button is held the canvas follows the mouse outside it too, as a window's
// capture does.
window.addEventListener('mouseup', (e) => {
    if (e.button !== 0 || !buttonHeld)
        return;
    buttonHeld = false;
    const p = canvasPoint(e);
    queue({ kind: EVENT.mouseUp, x: p.x, y: p.y });
});
window.addEventListener('mousemove', (e) => {
    if (!buttonHeld && e.target !== canvas)
        return;
    const p = canvasPoint(e);
    queue({ kind: EVENT.mouseMove, x: p.x, y: p.y });
});

// The browser keeps only the keys it cannot give up (new tab, close, reload with Ctrl+R).
function browserKeeps(e) {
    return e.metaKey || (e.ctrlKey && 'rtwnlq'.includes(e.key.toLowerCase()));
}

function keyName(e) {
    const typesOne = [...e.key].length === 1 && !e.ctrlKey && !e.altKey;
    return typesOne ? e.code + '\t' + e.key : e.code;
}

const keysHeld = new Set(); // codes
canvas.addEventListener('keydown', (e) => {
    if (browserKeeps(e))
        return;
    keysHeld.add(e.code);
    queue({ kind: EVENT.keyDown, name: keyName(e), detail: e.ctrlKey ? 1 : 0 });
    e.preventDefault();
});
canvas.addEventListener('keyup', (e) => {
    if (browserKeeps(e))
        return;
    keysHeld.delete(e.code);
    queue({ kind: EVENT.keyUp, name: e.code, detail: e.ctrlKey ? 1 : 0 });
    e.preventDefault();
});
// Keys held when the canvas loses the keyboard are let go, or the form would see Ctrl or Alt
// held until they were pressed again.
canvas.addEventListener('blur', () => {
    keysHeld.forEach((code) => queue({ kind: EVENT.keyUp, name: code, detail: 0 }));
    keysHeld.clear();
});

// ---- Buttons ----------------------------------------------------------------------------

// Calls f with the program's copy of a text (UTF-8, zero-terminated); returns what f returns.
function withText(text, f) {
    const size = Module.lengthBytesUTF8(text) + 1;
    const copy = Module._malloc(size);
    Module.stringToUTF8(text, copy, size);
    try {
        return f(copy);
    } finally {
        Module._free(copy);
    }
}

// After a button: the program takes what it was told, and the keyboard goes to the canvas.
function told() {
    wakeProgram();
    canvas.focus();
}

function updateButtons() {
    if (!Module._veskot_state)
        return;
    const state = Module._veskot_state(); // 0 a finished program, 1 design, 2 running from it
    document.getElementById('design').disabled = state === 1;
    document.getElementById('run').disabled = state !== 1;
}

document.getElementById('design').addEventListener('click', () => {
    Module._veskot_design();
    told();
});
document.getElementById('run').addEventListener('click', () => {
    Module._veskot_run();
    told();
});
document.getElementById('ini').addEventListener('change', (e) => {
    Module._veskot_use_ini(Number(e.target.value));
    wakeProgram();
});
document.getElementById('open').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    e.target.value = '';
    if (!file)
        return;
    // The file goes into the program's folder of forms, under its own name made safe there.
    let name = file.name.replace(/[\/\\\0]/g, '_');
    if (name === '' || name === '.' || name === '..')
        name = 'form.frm';
    try {
        Module.FS.writeFile('/forms/' + name, new Uint8Array(await file.arrayBuffer()));
    } catch (error) {
        Module.veskotPage.message('cannot open ' + file.name + ': ' + error);
        return;
    }
    Module.veskotPage.message('');
    withText('/forms/' + name, (text) => Module._veskot_open(text));
    told();
});
document.getElementById('save').addEventListener('click', () => {
    if (!Module._veskot_save())
        return;
    const bytes = HEAPU8.slice(Module._veskot_saved(), Module._veskot_saved() + Module._veskot_saved_size());
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = Module.UTF8ToString(Module._veskot_form_file()).replace(/^.*\//, '');
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 0);
});
document.getElementById('runScript').addEventListener('click', () => {
    // The last script's downloads go with its output.
    const output = document.getElementById('output');
    output.querySelectorAll('a').forEach((old) => URL.revokeObjectURL(old.href));
    output.textContent = '';
    withText(document.getElementById('script').value, (text) => Module._veskot_script(text));
    told();
});
