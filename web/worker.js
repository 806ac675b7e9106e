'use strict';
// The automaton's thread in the browser: a dedicated worker that runs the
// program's own driver (chromasweep.js, .wasm), as the native program runs
// it, while the page's main thread owns the canvas, full screen, keys and
// visibility, as the window's display thread does. They meet by messages:
//   page -> worker: run {seed, generations, calm, explore}; frame {w, h} (a picture
//     is wanted for a canvas of w x h device pixels); size {w, h} (calm: the
//     canvas's size, for the pictures the program pushes); key {name} (the browser's name for it);
//     visible {on}; buffers {screen, colours} (a picture's, drawn, back
//     for the next one); action {name} (explore: a button's)
//   worker -> page: print {text}; start {w, h}; stop; frame {screen,
//     colours, fit, generations}; generations {n}; ended {...}; failed {why};
//     explore {seed, generation, rate, paused, calm, info, help} (what the
//     driver's explore mode leaves to show); keys {text} (its keys' help);
//     save {seed, generation, rgba, w, h} (a picture to download)
//     (why names the file when one of the site's could not be had)
// Messages reach the worker only while the program gives way (at its key
// test, at most every 8 ms): keys, visibility and frame requests are
// answered there, the frame with a copy of screen memory and the palette as
// colours (transferred buffers: no shared memory, no special headers).
// A file of the site that cannot be had is said by its name.
let loaded = true;
try {
  importScripts('chromasweep.js');
  // An empty file, or one that is not the program's, loads without a word.
  if (typeof createChromasweep !== 'function') throw new Error('not the program');
} catch (e) {
  loaded = false;
  postMessage({ type: 'failed', why: 'the file chromasweep.js could not be loaded.' });
}

// The program's code, fetched here so that a missing or broken file is
// named (emscripten would only say that it aborted).
function instantiate(imports, done) {
  fetch('chromasweep.wasm').then((r) => {
    if (!r.ok) throw new Error('the file chromasweep.wasm could not be loaded (HTTP ' + r.status + ').');
    return r.arrayBuffer();
  }).then((bytes) => WebAssembly.instantiate(bytes, imports).catch(() => {
    throw new Error('the file chromasweep.wasm is not the program (it did not compile).');
  })).then((made) => done(made.instance, made.module))
    .catch((e) => postMessage({ type: 'failed', why: e.message || String(e) }));
  return {};
}

let mod = null;
let visible = true;
let lasttold = 0; // when the generations were last told (ms)
let width = 0, height = 0; // the mode's, from chromasweepStartFrames
const shown = []; // who waits for the page to be shown again

// Giving way: a message through a channel runs after the worker's other
// tasks (the page's messages among them), with no timer clamp; while the
// page is hidden, not until it is shown again.
const channel = new MessageChannel();
const waiting = [];
channel.port1.onmessage = () => {
  const resolve = waiting.shift();
  if (resolve) resolve();
};
function giveway() {
  if (mod !== null && performance.now() - lasttold > 100) {
    lasttold = performance.now();
    postMessage({ type: 'generations', n: mod._webgenerations() });
  }
  return new Promise((resolve) => {
    const go = () => {
      waiting.push(resolve);
      channel.port2.postMessage(0);
    };
    if (visible) go(); else shown.push(go);
  });
}

let canvasw = 1, canvash = 1; // the page's canvas, as last asked
const spare = []; // pictures' buffers the page has drawn and given back
// The picture now, for a canvas of w x h: screen memory, the palette as
// 32-bit colours, and where the picture goes (x, y, w, h, factor, exact).
function sendframe(w, h) {
  if (mod === null) return;
  const at = mod._canvasfit(w, h) >> 2;
  const fit = Array.from(mod.HEAP32.subarray(at, at + 6));
  const screen = mod._canvasscreen();
  const colours = mod._canvascolours();
  // into buffers the page has given back, where it has (no allocation, and
  // nothing for the collector, at every picture)
  const n = width * height, back = spare.pop();
  const pixels = new Uint8Array(back ? back.screen : new ArrayBuffer(n));
  const words = new Uint8Array(back ? back.colours : new ArrayBuffer(1024));
  pixels.set(mod.HEAPU8.subarray(screen, screen + n));
  words.set(mod.HEAPU8.subarray(colours, colours + 1024));
  postMessage({ type: 'frame', screen: pixels.buffer, colours: words.buffer, fit: fit,
    generations: mod._webgenerations() }, [pixels.buffer, words.buffer]);
}

onmessage = (e) => {
  const m = e.data;
  if (m.type === 'run') return run(m);
  if (m.type === 'frame') {
    canvasw = m.w;
    canvash = m.h;
    return sendframe(m.w, m.h);
  }
  if (m.type === 'buffers') return spare.push(m);
  if (m.type === 'size') { // calm: the canvas's size for the pictures pushed
    canvasw = m.w;
    canvash = m.h;
    return;
  }
  if (m.type === 'key' && mod !== null) {
    // The key's name a character at a time (the program maps it: one list
    // of key codes for the window and the page); a single character beyond
    // Latin-1 is no character the window's codes have.
    const name = m.name.length === 1 && m.name.charCodeAt(0) > 255 ? 'Unidentified' : m.name;
    for (let i = 0; i < name.length; i++) mod._webkeyname(name.charCodeAt(i) & 0xff);
    return mod._webkeyname(0);
  }
  if (m.type === 'action' && mod !== null) {
    for (let i = 0; i < m.name.length; i++) mod._webaction(m.name.charCodeAt(i) & 0xff);
    return mod._webaction(0);
  }
  if (m.type === 'visible') {
    visible = m.on;
    while (visible && shown.length > 0) shown.shift()();
  }
};

function run(m) {
  if (!loaded) return;
  const print = (text) => postMessage({ type: 'print', text: String(text) });
  createChromasweep({
    instantiateWasm: instantiate,
    print: print,
    printErr: print,
    chromasweepStartFrames: (w, h) => {
      width = w;
      height = h;
      postMessage({ type: 'start', w: w, h: h });
    },
    chromasweepStopFrames: () => postMessage({ type: 'stop' }),
    chromasweepPresent: () => sendframe(canvasw, canvash),
    chromasweepYield: giveway,
    chromasweepExplore: (seed, generation, rate, paused, calm, info, help) => postMessage({
      type: 'explore', seed: seed, generation: generation, rate: rate, paused: !!paused,
      calm: !!calm, info: !!info, help: !!help }),
    chromasweepKeys: (text) => postMessage({ type: 'keys', text: text }),
    chromasweepSave: (seed, generation, at) => {
      const rgba = mod.HEAPU8.slice(at, at + width * height * 4);
      postMessage({ type: 'save', seed: seed, generation: generation, rgba: rgba.buffer, w: width,
        h: height }, [rgba.buffer]);
    },
    chromasweepEnded: (n, seed, status) => {
      const left = {};
      if (m.generations !== null) {
        // What the run left, for the tests.
        const copy = (at, count) => Array.from(mod.HEAPU8.subarray(at, at + count));
        left.grid = copy(mod._webgrid(), width * height);
        left.screen = copy(mod._webscreen(), width * height);
        left.palette = copy(mod._webpalette(), 768);
      }
      postMessage({ type: 'ended', n: n, seed: seed, status: status, left: left });
    },
  }).then((made) => {
    mod = made;
    mod.callMain([...(m.seed === null ? [] : ['--seed', String(m.seed)]),
      ...(m.generations === null ? [] : ['--generations', String(m.generations)]),
      ...(m.calm ? ['--calm'] : []), ...(m.explore ? ['--explore'] : [])]);
  }).catch((err) => postMessage({ type: 'failed', why: String(err) }));
}
