'use strict';
// The page around the program: the warning and Start, the seed from the
// address, full screen, the canvas's frames, keys, pausing while hidden, and
// the end screen. The program itself (chromasweep.js, .wasm) runs its own
// driver; it calls back here through the functions given to its module.
(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  // Only a browser driven by automation may skip the warning (the tests).
  const automated = navigator.webdriver === true;
  let mod = null;
  let started = false;
  let running = false;
  let wasFullscreen = false;
  let begun = 0; // when the program started

  function problem(text) {
    const p = $('problem');
    p.textContent = text;
    p.hidden = false;
  }

  // What the program prints goes to the console area, as on a text console
  // (carriage returns dropped; each print is a line).
  function print(text) {
    const c = $('console');
    c.textContent += String(text).replace(/\r/g, '') + '\n';
    c.hidden = c.textContent.trim() === '';
  }

  // A whole number in 0..max given once, or null when absent; throws the
  // message for anything else.
  function wholeparam(name, max, what) {
    const all = params.getAll(name);
    if (all.length === 0) return null;
    if (all.length > 1) throw new Error('"' + name + '=" is given ' + all.length + ' times: give it once.');
    const s = all[0];
    if (!/^[0-9]{1,10}$/.test(s) || Number(s) > max)
      throw new Error('"' + name + '=' + s + '" is not ' + what + '.');
    return Number(s);
  }

  let seed = null;
  let generations = null;
  let usable = true;
  try {
    seed = wholeparam('seed', 65535, 'a seed: a whole number from 0 to 65535');
    generations = wholeparam('generations', 2147483647, 'a number of generations');
    if (generations !== null && !automated)
      throw new Error('"generations=" is for the automated tests only; press Start for a run.');
  } catch (e) {
    problem(e.message);
    seed = null;
    generations = null;
  }

  // The tiny module that only a browser with WebAssembly SIMD validates.
  const simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
    10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  if (location.protocol === 'file:') {
    usable = false;
    problem('This page must come from a web server, not from a file: browsers do not load ' +
      'WebAssembly from file:// addresses. Run scripts/web --serve and open the address it gives.');
  } else if (typeof WebAssembly !== 'object' || !WebAssembly.validate(simd)) {
    usable = false;
    problem('This browser has no WebAssembly SIMD, which chromasweep needs. Every current ' +
      'version of Chrome, Edge, Firefox and Safari has it.');
  }

  // --- frames -------------------------------------------------------------
  const screen = $('screen');
  let small = null, smallctx = null, big = null, bigctx = null, image = null;
  let width = 0, height = 0; // the mode's, from chromasweepStartFrames

  function present() {
    if (mod === null || small === null) return;
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(window.innerWidth * dpr));
    const h = Math.max(1, Math.round(window.innerHeight * dpr));
    if (screen.width !== w || screen.height !== h) {
      screen.width = w;
      screen.height = h;
    }
    const at = mod._canvasfit(w, h) >> 2;
    const fit = mod.HEAP32.slice(at, at + 6); // x, y, w, h, factor, exact
    const frame = mod._canvasframe();
    image.data.set(mod.HEAPU8.subarray(frame, frame + width * height * 4));
    smallctx.putImageData(image, 0, 0);
    const ctx = screen.getContext('2d', { alpha: false });
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, w, h);
    if (fit[5]) {
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(small, fit[0], fit[1], fit[2], fit[3]);
      return;
    }
    const f = fit[4];
    if (big.width !== width * f) {
      big.width = width * f;
      big.height = height * f;
    }
    bigctx.imageSmoothingEnabled = false;
    bigctx.drawImage(small, 0, 0, width * f, height * f);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = 'low'; // bilinear
    ctx.drawImage(big, fit[0], fit[1], fit[2], fit[3]);
  }

  // The share of the one thread that frames take, for the benchmark.
  let presents = 0, presentms = 0;
  function frame() {
    if (!running) return;
    const t0 = performance.now();
    present();
    presentms += performance.now() - t0;
    ++presents;
    requestAnimationFrame(frame);
  }

  function startframes(w, h) {
    width = w;
    height = h;
    small = document.createElement('canvas');
    small.width = w;
    small.height = h;
    smallctx = small.getContext('2d');
    image = smallctx.createImageData(w, h);
    big = document.createElement('canvas');
    bigctx = big.getContext('2d');
    screen.hidden = false;
    running = true;
    requestAnimationFrame(frame);
  }

  function stopframes() {
    running = false;
  }

  // --- giving way -----------------------------------------------------------
  // A message through a channel runs after the browser's other tasks, with
  // no timer clamp; while the page is hidden, not until it is shown again.
  const channel = new MessageChannel();
  const waiting = [];
  channel.port1.onmessage = () => {
    const resolve = waiting.shift();
    if (resolve) resolve();
  };
  function giveway() {
    return new Promise((resolve) => {
      const go = () => {
        waiting.push(resolve);
        channel.port2.postMessage(0);
      };
      if (!document.hidden) return go();
      const shown = () => {
        if (document.hidden) return;
        document.removeEventListener('visibilitychange', shown);
        go();
      };
      document.addEventListener('visibilitychange', shown);
    });
  }

  // --- keys and full screen ---------------------------------------------------
  const modifiers = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock',
    'ScrollLock', 'Fn', 'FnLock', 'Hyper', 'Super'];
  document.addEventListener('keydown', (e) => {
    if (!running || mod === null || e.repeat || modifiers.includes(e.key)) return;
    e.preventDefault();
    const code = e.key.length === 1 ? e.key.charCodeAt(0) & 0xff : 0;
    mod._webkey(code !== 0 ? code : 0x100 + (e.keyCode & 0xff));
  });
  // Leaving full screen ends the run, as closing the window does.
  document.addEventListener('fullscreenchange', () => {
    const now = document.fullscreenElement != null;
    if (running && wasFullscreen && !now && mod !== null) mod._webkey(27);
    wasFullscreen = now;
  });

  // --- the end ----------------------------------------------------------------
  function ended(n, s, status) {
    running = false;
    if (automated && generations !== null) {
      // The tests read what the run left; the picture stays on the canvas.
      const copy = (at, n) => mod.HEAPU8.slice(at, at + n);
      window.chromasweep = {
        generations: n, seed: s, status: status, ms: performance.now() - begun,
        presents: presents, presentms: presentms,
        grid: Array.from(copy(mod._webgrid(), width * height)),
        screen: Array.from(copy(mod._webscreen(), width * height)),
        palette: Array.from(copy(mod._webpalette(), 768)),
      };
      document.title = 'chromasweep: done';
      return;
    }
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    document.body.classList.remove('running');
    screen.hidden = true;
    // A path on this page's own origin: location.pathname may begin with
    // '//' (http://host//other.example/...), which as a link would leave it.
    const link = '/' + location.pathname.replace(/^\/+/, '') + '?seed=' + s;
    $('endtext').textContent = 'ended after ' + n + ' generations, seed ' + s;
    $('link').textContent = location.origin + link;
    $('link').href = link;
    $('ended').hidden = false;
    $('again').onclick = () => { location.href = link; };
    document.title = 'chromasweep: ended';
  }

  // --- the start ----------------------------------------------------------------
  function start(fullscreen) {
    if (started || !usable) return;
    started = true;
    $('start').disabled = true;
    if (fullscreen && document.documentElement.requestFullscreen) {
      try {
        // Refused (an iframe, a phone, a denied request): the run goes on in the page.
        document.documentElement.requestFullscreen().catch(() => {});
      } catch (e) { /* no full screen here */ }
    }
    document.body.classList.add('running');
    const config = {
      print: print,
      printErr: print,
      chromasweepStartFrames: startframes,
      chromasweepStopFrames: stopframes,
      chromasweepPresent: present,
      chromasweepYield: giveway,
      chromasweepEnded: ended,
    };
    createChromasweep(config).then((m) => {
      mod = m;
      begun = performance.now();
      if (automated) window.chromasweepGenerations = () => m._webgenerations();
      m.callMain([seed === null ? '' : String(seed), generations === null ? '-1' : String(generations)]);
    }).catch((e) => {
      document.body.classList.remove('running');
      problem('chromasweep could not start: ' + e);
    });
  }

  const script = document.createElement('script');
  script.src = 'chromasweep.js';
  script.onload = () => {
    if (!usable) return;
    if (automated && generations !== null) return start(false);
    $('start').disabled = false;
  };
  script.onerror = () => problem('chromasweep.js could not be loaded.');
  $('start').addEventListener('click', () => start(true));
  if (usable) document.body.appendChild(script);
})();
