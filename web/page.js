'use strict';
// The page around the program: the warning and Start, the seed from the
// address, full screen, the canvas's frames, keys, pausing while hidden, the
// explore mode's line, keys, buttons and downloads, and the end screen. The program itself (chromasweep.js, .wasm) runs its own
// driver in a worker (worker.js); they meet by messages, listed there.
(function () {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);
  // Only a browser driven by automation may skip the warning (the tests).
  const automated = navigator.webdriver === true;
  let worker = null;
  let started = false;
  let running = false;
  let wasFullscreen = false;
  let begun = 0; // when the program started
  let calmrun = false; // this run shows calmly (exploring: as C last left it)
  let explorerun = false; // keys and buttons steer this run
  const SILENCE = 10000; // ms without a word from a running worker: it has stopped
  let heard = 0; // when the worker was last heard from
  $('noscript').hidden = true; // this script runs

  // Text from outside as the page quotes it: control and bidirectional
  // characters, which would hide or reorder what is around them, as \u{...}.
  function shown(text) {
    return String(text).replace(/[\u0000-\u001f\u007f-\u009f\u061c\u200e\u200f\u2028\u2029\u202a-\u202e\u2066-\u2069]/g,
      (c) => '\\u{' + c.codePointAt(0).toString(16) + '}');
  }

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
      throw new Error('"' + name + '=' + shown(s) + '" is not ' + what + '.');
    return Number(s);
  }

  // A choice given once as 0 or 1: true or false; false when absent; throws
  // the message for anything else.
  function choiceparam(name) {
    const all = params.getAll(name);
    if (all.length === 0) return false;
    if (all.length > 1) throw new Error('"' + name + '=" is given ' + all.length + ' times: give it once.');
    if (all[0] !== '0' && all[0] !== '1')
      throw new Error('"' + name + '=' + shown(all[0]) + '" is not 0 or 1.');
    return all[0] === '1';
  }

  let seed = null;
  let generations = null;
  let usable = true;
  try {
    // Calm: a whole generation shown twice a second (?calm=1 asks for it).
    $('calm').checked = choiceparam('calm');
    // Explore: keys and buttons steer the run (?explore=1 asks for it).
    $('explore').checked = choiceparam('explore');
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
  let small = null, smallctx = null, image = null;
  let width = 0, height = 0; // the mode's, from chromasweepStartFrames

  // The canvas's size in device pixels now.
  function canvassize() {
    const dpr = window.devicePixelRatio || 1;
    return [Math.max(1, Math.round(window.innerWidth * dpr)),
      Math.max(1, Math.round(window.innerHeight * dpr))];
  }

  // Draws a picture the worker sent: its screen through its colours, placed
  // by its fit (x, y, w, h, factor, exact, in device pixels of the viewport).
  // The canvas is the picture alone, enlarged by the integer factor with
  // nearest-pixel sampling; the page places it on the black page at the
  // fit's rectangle, and the browser's compositor takes it the rest of the
  // way with smoothing ("sharp bilinear"), or 1:1 at an exact factor. The
  // page's thread draws no more than the enlarged picture: no bars, no
  // full-size canvas.
  let placed = '';
  function present(m) {
    if (small === null) return;
    const fit = m.fit;
    const pixels = new Uint8Array(m.screen);
    const colours = new Uint32Array(m.colours);
    const out = new Uint32Array(image.data.buffer);
    for (let i = 0; i < pixels.length; ++i) out[i] = colours[pixels[i]];
    smallctx.putImageData(image, 0, 0);
    const w = width * fit[4], h = height * fit[4]; // (exact: the fit's own size)
    if (screen.width !== w || screen.height !== h) {
      screen.width = w;
      screen.height = h;
    }
    const ctx = screen.getContext('2d', { alpha: false });
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(small, 0, 0, w, h);
    const dpr = window.devicePixelRatio || 1;
    const place = fit.slice(0, 4).map((v) => v / dpr + 'px');
    if (place.join(' ') + fit[5] !== placed) {
      placed = place.join(' ') + fit[5];
      const st = screen.style;
      [st.left, st.top, st.width, st.height] = place;
      st.imageRendering = fit[5] ? 'pixelated' : 'auto';
    }
  }

  // One picture asked for at a time, at an animation frame; the time the
  // page's thread spends drawing them, for the benchmark.
  let presents = 0, presentms = 0, asked = false, generationsnow = 0;
  // (The benchmark alone may turn pictures off: ?presents=off, automated.)
  const presenting = !(automated && params.get('presents') === 'off');
  let sizesent = '';
  function frame() {
    if (!running) return;
    if (calmrun) {
      // Calm: the program pushes its pictures; it needs the canvas's size.
      const [w, h] = canvassize();
      if (sizesent !== w + 'x' + h) worker.postMessage({ type: 'size', w: w, h: h });
      sizesent = w + 'x' + h;
    }
    // A worker that no longer answers (ended, out of memory) while the page
    // is shown: the run has stopped. Its messages come at least every 100 ms
    // while it runs; a busy machine gets a generous while.
    if (!document.hidden && performance.now() - heard > SILENCE)
      return failed('the run stopped: the program has not answered for ' + SILENCE / 1000 +
        ' seconds.');
    if (!asked && presenting && !calmrun) {
      const [w, h] = canvassize();
      worker.postMessage({ type: 'frame', w: w, h: h });
      asked = true;
    }
    requestAnimationFrame(frame);
  }
  function framecame(m) {
    asked = false;
    generationsnow = m.generations;
    const t0 = performance.now();
    present(m);
    presentms += performance.now() - t0;
    ++presents;
    // The buffers go back to the worker for the next picture.
    if (worker !== null)
      worker.postMessage({ type: 'buffers', screen: m.screen, colours: m.colours },
        [m.screen, m.colours]);
  }

  function startframes(w, h) {
    width = w;
    height = h;
    small = document.createElement('canvas');
    small.width = w;
    small.height = h;
    smallctx = small.getContext('2d');
    image = smallctx.createImageData(w, h);
    screen.hidden = false;
    running = true;
    requestAnimationFrame(frame);
  }

  function stopframes() {
    running = false;
  }

  // --- a hidden page pauses the run (the worker waits at its give-way) ------
  document.addEventListener('visibilitychange', () => {
    if (worker !== null) worker.postMessage({ type: 'visible', on: !document.hidden });
    heard = performance.now(); // a paused worker is silent: not a stop
  });

  // --- keys and full screen ---------------------------------------------------
  // Every key goes to the program by the browser's name for it: the
  // program maps names to its key codes (a modifier alone is none).
  document.addEventListener('keydown', (e) => {
    if (!running || worker === null || e.repeat) return;
    e.preventDefault();
    // Exploring, F is the page's own: full screen may only be asked for
    // while a key or a click is being handled.
    if (explorerun && (e.key === 'f' || e.key === 'F')) return switchfullscreen();
    worker.postMessage({ type: 'key', name: e.key });
  });
  // Leaving full screen ends the run, as closing the window does (exploring,
  // it only leaves full screen: F and its button switch).
  document.addEventListener('fullscreenchange', () => {
    const now = document.fullscreenElement != null;
    if (running && wasFullscreen && !now && worker !== null && !explorerun)
      worker.postMessage({ type: 'key', name: 'Escape' });
    wasFullscreen = now;
  });

  // --- exploring: the line, the keys, the buttons, the downloads -----------------
  function switchfullscreen() {
    try {
      if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
      else if (document.documentElement.requestFullscreen)
        document.documentElement.requestFullscreen().catch(() => {});
    } catch (e) { /* no full screen here */ }
  }
  for (const b of document.querySelectorAll('#controls button')) {
    b.addEventListener('click', () => {
      b.blur(); // (Space is the pause key, not this button's)
      if (!running || worker === null) return;
      if (b.dataset.action === 'fullscreen') return switchfullscreen();
      worker.postMessage({ type: 'action', name: b.dataset.action });
    });
  }
  let saidtimer = 0;
  function say(text) {
    $('message').textContent = text;
    $('message').hidden = false;
    clearTimeout(saidtimer);
    saidtimer = setTimeout(() => { $('message').hidden = true; }, 4000);
  }
  // What the driver's explore mode leaves to show.
  function explored(m) {
    calmrun = m.calm;
    generationsnow = m.generation;
    $('info').textContent = 'seed ' + m.seed + '   generation ' + m.generation +
      (m.paused ? '   paused' : '   ' + m.rate.toFixed(1) + ' generations a second') +
      (m.calm ? '   calm' : '');
    $('info').hidden = !m.info;
    $('help').hidden = !m.help;
    document.querySelector('#controls [data-action=pause]').textContent = m.paused ? 'Go on' : 'Pause';
    document.title = 'chromasweep (seed ' + m.seed + ')';
  }
  function keyhelp(text) {
    const keys = $('keys');
    keys.textContent = '';
    for (const line of text.split('\n')) {
      if (line === '') continue;
      const [label, what] = line.split('\t');
      const dt = document.createElement('dt'), dd = document.createElement('dd');
      dt.textContent = label;
      dd.textContent = what;
      keys.append(dt, dd);
    }
  }
  // A picture to keep: a PNG download of the grid's pixels as shown.
  function download(m) {
    const c = document.createElement('canvas');
    c.width = m.w;
    c.height = m.h;
    c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(m.rgba), m.w, m.h), 0, 0);
    const name = 'chromasweep-' + m.seed + '-' + m.generation + '.png';
    c.toBlob((blob) => {
      if (blob === null) return say('not saved: the browser made no PNG');
      const a = document.createElement('a');
      a.href = URL.createObjectURL(blob);
      a.download = name;
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(a.href), 60000);
      say('saved ' + name + ' (a download)');
    }, 'image/png');
  }

  // --- the end ----------------------------------------------------------------
  // The end screen after a failure: the reason, and a way to start again.
  // This page's path, on its own origin: location.pathname may begin with
  // '//' (http://host//other.example/...), which as a link would leave it.
  function ownpath() {
    return '/' + location.pathname.replace(/^\/+/, '');
  }

  // The end screen: what happened, Run again going to again, New run to a
  // fresh seed (calm as this run was), Start gone.
  function endscreen(text, again, title) {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    document.body.classList.remove('running', 'exploring');
    $('overlay').hidden = true;
    screen.hidden = true;
    $('endtext').textContent = text;
    $('ended').hidden = false;
    $('again').onclick = () => { location.href = again; };
    const choices = [...(calmrun ? ['calm=1'] : []), ...(explorerun ? ['explore=1'] : [])];
    $('fresh').onclick = () => {
      location.href = ownpath() + (choices.length ? '?' + choices.join('&') : '');
    };
    $('starting').hidden = true;
    document.title = title;
  }

  // After a failure (the worker ended, stopped answering, or a file of the
  // site could not be had): the reason; Run again loads the page again.
  function failed(why) {
    running = false;
    if (worker !== null) worker.terminate();
    worker = null;
    $('runlink').hidden = true;
    endscreen('chromasweep stopped: ' + why, location.href, 'chromasweep: stopped');
  }

  function ended(n, s, status, left) {
    running = false;
    if (automated && generations !== null) {
      // The tests read what the run left; the picture stays on the canvas.
      window.chromasweep = {
        generations: n, seed: s, status: status, ms: performance.now() - begun,
        presents: presents, presentms: presentms,
        grid: left.grid, screen: left.screen, palette: left.palette,
      };
      document.title = 'chromasweep: done';
      return;
    }
    const link = ownpath() + '?seed=' + s + (calmrun ? '&calm=1' : '') +
      (explorerun ? '&explore=1' : '');
    $('link').textContent = location.origin + link;
    $('link').href = link;
    endscreen('ended after ' + n + ' generations, seed ' + s, link, 'chromasweep: ended');
  }

  // --- the start ----------------------------------------------------------------
  function start(fullscreen) {
    if (started || !usable) return;
    started = true;
    $('start').disabled = true;
    calmrun = $('calm').checked;
    $('calm').disabled = true;
    explorerun = $('explore').checked;
    $('explore').disabled = true;
    if (explorerun) {
      document.body.classList.add('exploring');
      $('overlay').hidden = false;
    }
    if (fullscreen && document.documentElement.requestFullscreen) {
      try {
        // Refused (an iframe, a phone, a denied request): the run goes on in the page.
        document.documentElement.requestFullscreen().catch(() => {});
      } catch (e) { /* no full screen here */ }
    }
    document.body.classList.add('running');
    try {
      worker = new Worker('worker.js');
    } catch (e) {
      return failed(String(e));
    }
    // A script that cannot be loaded, or an error the worker does not catch.
    worker.onerror = (e) => {
      e.preventDefault();
      failed(e.message ? shown(e.message) : 'the file worker.js could not be loaded.');
    };
    heard = performance.now();
    worker.onmessage = (e) => {
      const m = e.data;
      heard = performance.now();
      if (m.type === 'print') print(m.text);
      else if (m.type === 'start') startframes(m.w, m.h);
      else if (m.type === 'stop') stopframes();
      else if (m.type === 'frame') framecame(m);
      else if (m.type === 'generations') generationsnow = m.n;
      else if (m.type === 'ended') ended(m.n, m.seed, m.status, m.left);
      else if (m.type === 'explore') explored(m);
      else if (m.type === 'keys') keyhelp(m.text);
      else if (m.type === 'save') download(m);
      else if (m.type === 'failed') failed(m.why);
    };
    begun = performance.now();
    if (automated) {
      window.chromasweepGenerations = () => generationsnow;
      window.chromasweepPresents = () => presents;
      window.chromasweepEndWorker = () => worker && worker.terminate(); // as a crash would
    }
    worker.postMessage({ type: 'visible', on: !document.hidden });
    worker.postMessage({ type: 'run', seed: seed, generations: generations, calm: calmrun,
      explore: explorerun });
  }

  $('start').addEventListener('click', () => start(true));
  if (usable) {
    if (automated && generations !== null) start(false);
    else $('start').disabled = false;
  }
})();
