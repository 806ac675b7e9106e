// The web page in a real browser: Debian's Chromium, driven by
// puppeteer-core, on a server of our own on 127.0.0.1 (a free port).
//   SITE=build-web/site HEADLESS=build/chromasweep-headless node web.test.mjs
// Each case starts what it needs; everything started ends by the end.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { execFileSync, spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from './serve.mjs';

const site = process.env.SITE;
const headless = process.env.HEADLESS;
assert.ok(site && headless, 'SITE and HEADLESS name the site and the headless tool');

let server, base, browser, work;
const served = []; // every path asked of the server
// What careful hosts send: the whole page must run under it, unchanged.
const CSP = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; worker-src 'self'";
const strict = { headers: { 'Content-Security-Policy': CSP } };

before(async () => {
  work = await mkdtemp(join(tmpdir(), 'web-test-'));
  ({ server, base } = await serve(site, (path) => served.push(path), strict));
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [...(process.getuid() === 0 ? ['--no-sandbox'] : []), '--mute-audio',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (work) await rm(work, { recursive: true, force: true });
});

// A page at a viewport, with every problem it reports collected.
async function open(query, width = 1280, height = 960, at = base) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push('console: ' + m.text()); });
  page.on('pageerror', (e) => problems.push('page error: ' + e.message));
  page.on('requestfailed', (r) => problems.push('failed request: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) problems.push(r.status() + ': ' + r.url()); });
  await page.goto(at + query);
  return { page, problems };
}

// A test-only run of seed for generations: what it left.
async function testrun(seed, generations, width, height) {
  const { page, problems } = await open(`?seed=${seed}&generations=${generations}`, width, height);
  await page.waitForFunction(() => document.title === 'chromasweep: done', { timeout: 120000 });
  const left = await page.evaluate(() => window.chromasweep);
  return { page, problems, left };
}

function headlessrun(seed, generations) {
  const out = (name) => join(work, `${seed}-${generations}.${name}`);
  execFileSync(headless, ['--seed', String(seed), '--generations', String(generations), '--quiet',
    '--grid', out('grid'), '--screen', out('screen'), '--palette', out('palette'), '--png',
    out('png')]);
  return out;
}

test('the page leaves exactly what the headless tool does', async () => {
  for (const [seed, generations] of [[1, 0], [1, 1], [5, 7], [42, 60], [65535, 13], [777, 250]]) {
    const { page, problems, left } = await testrun(seed, generations);
    const out = headlessrun(seed, generations);
    assert.equal(left.generations, generations);
    assert.equal(left.seed, seed);
    for (const what of ['grid', 'screen', 'palette'])
      assert.ok(Buffer.from(left[what]).equals(await readFile(out(what))),
        `seed ${seed}, ${generations} generations: the ${what} differs`);
    assert.deepEqual(problems, []);
    await page.close();
  }
});

test('at an exact 2x the picture is the headless tool\'s PNG, pixel for pixel', async () => {
  const { page, problems } = await testrun(5, 13, 1280, 960);
  const shot = join(work, 'shot.png');
  await page.screenshot({ path: shot });
  const out = headlessrun(5, 13);
  const cells = join(work, 'cells.png');
  execFileSync('convert', [shot, '-sample', '640x480', cells]);
  // compare prints the count of differing pixels on standard error
  const differ = spawnSync('compare', ['-metric', 'AE', cells, out('png'), '/dev/null']);
  assert.equal(differ.stderr.toString().trim(), '0', 'pixels that differ');
  // and at 1920x1080 the picture is 1440x1080, bars of 240 at the sides
  const wide = await testrun(5, 13, 1920, 1080);
  const wideshot = join(work, 'wide.png');
  await wide.page.screenshot({ path: wideshot });
  // Even pixels: along a row of cells (device row 543 is inside cell row
  // 241, 2.25 pixels a cell), every cell shows in 1 to 3 device columns of
  // exactly its own colour, and a column of any other colour is a blend of
  // two neighbouring cells at their edge.
  const rgb = execFileSync('convert', [wideshot, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 24 });
  const colour = (i) => [0, 1, 2].map((k) => Math.floor((wide.left.palette[3 * i + k] * 255 + 31) / 63));
  const cell = (c) => colour(wide.left.screen[241 * 640 + c]);
  const pure = new Array(640).fill(0);
  const coverage = new Array(640).fill(0); // device columns each cell covers
  // the channel in which two cells differ most, and by how much
  const apart = (a, b) => [0, 1, 2].reduce((best, k) =>
    Math.abs(cell(a)[k] - cell(b)[k]) > Math.abs(cell(a)[best] - cell(b)[best]) ? k : best, 0);
  for (let x = 240; x < 1680; ++x) {
    const p = [0, 1, 2].map((k) => rgb[3 * (543 * 1920 + x) + k]);
    const u = (x - 240 + 0.5) / 2.25; // where the column's centre falls, in cells
    const c = Math.min(639, Math.floor(u));
    if (p.every((v, k) => v === cell(c)[k])) { ++pure[c]; ++coverage[c]; continue; }
    const other = u - c < 0.5 ? c - 1 : c + 1; // the neighbour across the nearer edge
    const edge = Math.min(u - c, c + 1 - u);
    assert.ok(other >= 0 && other < 640 && edge < 0.5, `column ${x} is no cell's colour`);
    const between = p.every((v, k) => v >= Math.min(cell(c)[k], cell(other)[k]) - 1 &&
      v <= Math.max(cell(c)[k], cell(other)[k]) + 1);
    assert.ok(between, `column ${x} (${p}) is not a blend of cells ${c} and ${other}`);
    const k = apart(c, other);
    const t = (p[k] - cell(other)[k]) / (cell(c)[k] - cell(other)[k]);
    coverage[c] += t;
    coverage[other] += 1 - t;
  }
  // 2.25 columns a cell, the same for every cell (nearest-pixel scaling
  // would give 2 or 3); told only where both neighbours differ clearly.
  let told = 0;
  for (let c = 1; c < 639; ++c) {
    assert.ok(pure[c] >= 1 && pure[c] <= 3, `cell ${c} shows in ${pure[c]} columns of its colour`);
    const clear = (o) => Math.abs(cell(c)[apart(c, o)] - cell(o)[apart(c, o)]) >= 48;
    if (!clear(c - 1) || !clear(c + 1)) continue;
    ++told;
    assert.ok(Math.abs(coverage[c] - 2.25) <= 0.15, `cell ${c} covers ${coverage[c].toFixed(2)} columns`);
  }
  assert.ok(told > 50, `only ${told} cells could be told`);
  const lit = (crop) => execFileSync('convert', [wideshot, '-crop', crop, '+repage', '-format',
    '%[fx:maxima.r+maxima.g+maxima.b]', 'info:']).toString();
  assert.equal(lit('240x1080+0+0'), '0', 'the left bar is black');
  assert.equal(lit('240x1080+1680+0'), '0', 'the right bar is black');
  assert.notEqual(lit('1440x1080+240+0'), '0', 'the picture shows');
  assert.deepEqual([...problems, ...wide.problems], []);
  await page.close();
  await wide.page.close();
});

test('Start runs it; a key ends it at once with the seed on the end screen', async () => {
  served.length = 0;
  const { page, problems } = await open('?seed=77');
  assert.match(await page.$eval('.warning', (e) => e.textContent), /Photosensitivity warning/);
  await page.waitForFunction(() => !document.getElementById('start').disabled);
  await page.click('#start');
  await page.click('#start').catch(() => {}); // a second press starts no second run
  await new Promise((r) => setTimeout(r, 1500));
  const t0 = Date.now();
  await page.keyboard.press('a');
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
  const took = Date.now() - t0;
  console.log(`# the key ended the run in ${took} ms`);
  const text = await page.$eval('#endtext', (e) => e.textContent);
  assert.match(text, /^ended after [1-9][0-9]* generations, seed 77$/);
  assert.equal(await page.$eval('#link', (e) => e.getAttribute('href')), '/?seed=77');
  assert.deepEqual(problems, []);
  // Only the page's own files were asked for, each once: one run (the icon
  // is the browser's to ask for, or not).
  assert.deepEqual([...served].filter((p) => p !== '/icon.png').sort(), ['/', '/chromasweep.js',
    '/chromasweep.wasm', '/page.css', '/page.js', '/worker.js']);
  await page.close();
});

test('a path that begins with // keeps the end screen\'s links on the page\'s origin', async () => {
  const { page, problems } = await open('/evil.example/..%2F/index.html?seed=7');
  const origin = new URL(base).origin;
  await page.waitForFunction(() => !document.getElementById('start').disabled);
  await page.click('#start');
  await page.waitForFunction(() => document.body.classList.contains('running'));
  await new Promise((r) => setTimeout(r, 500)); // the run under way
  await page.keyboard.press('a');
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 20000 });
  const href = await page.$eval('#link', (e) => e.href);
  assert.equal(new URL(href).origin, origin, `the link goes to ${href}`);
  await Promise.all([page.waitForNavigation(), page.click('#again')]);
  assert.equal(new URL(page.url()).origin, origin, `Run again went to ${page.url()}`);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the picture is fitted anew when the viewport or devicePixelRatio changes', async () => {
  const { page, problems } = await open('?seed=3');
  await page.setViewport({ width: 1280, height: 720, deviceScaleFactor: 1.5 });
  await page.waitForFunction(() => !document.getElementById('start').disabled);
  await page.click('#start');
  // The picture's place in device pixels (x, y, w, h), and the canvas's own
  // size: the picture enlarged by the largest integer factor that fits.
  const place = () => page.$eval('#screen', (c) => {
    const r = c.getBoundingClientRect(), d = window.devicePixelRatio;
    return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * d)).join(',') +
      ` ${c.width}x${c.height}`;
  });
  const settle = (want) => page.waitForFunction((w) => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect(), d = window.devicePixelRatio;
    return [r.left, r.top, r.width, r.height].map((v) => Math.round(v * d)).join(',') +
      ` ${c.width}x${c.height}` === w;
  }, { timeout: 5000 }, want);
  // device pixels: 1.5 x 1280 by 1.5 x 720, a 1440 x 1080 picture, 2 x 640 x 480 enlarged
  await settle('240,0,1440,1080 1280x960');
  assert.equal(await place(), '240,0,1440,1080 1280x960');
  await page.setViewport({ width: 1000, height: 700, deviceScaleFactor: 1.25 });
  await settle('41,0,1167,875 640x480');
  await new Promise((r) => setTimeout(r, 300));
  const shot = join(work, 'refit.png');
  await page.screenshot({ path: shot }); // 1250 x 875: a 1167 x 875 picture, bars of 41
  const lit = (crop) => execFileSync('convert', [shot, '-crop', crop, '+repage', '-format',
    '%[fx:maxima.r+maxima.g+maxima.b]', 'info:']).toString();
  assert.equal(lit('40x875+0+0'), '0', 'the left bar is black');
  assert.equal(lit('40x875+1210+0'), '0', 'the right bar is black');
  assert.notEqual(lit('1100x875+75+0'), '0', 'the picture shows');
  await page.keyboard.press('x');
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
  assert.deepEqual(problems, []);
  await page.close();
});

test('exploring: keys and buttons steer the run, and Save downloads the headless tool\'s picture', async () => {
  const { page, problems } = await open('?seed=5&explore=1');
  assert.equal(await page.$eval('#explore', (e) => e.checked), true, '?explore=1 checks the choice');
  const downloads = await mkdtemp(join(work, 'downloads-'));
  const cdp = await browser.target().createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.waitForFunction(() => !document.getElementById('start').disabled);
  await page.click('#start');
  const generation = () => page.evaluate(() => window.chromasweepGenerations());
  const settle = async () => {
    // paused: the count stays where it is
    for (let last = -1; ;) {
      await new Promise((r) => setTimeout(r, 400));
      const now = await generation();
      if (now === last) return now;
      last = now;
    }
  };
  await page.waitForFunction(() => window.chromasweepGenerations && window.chromasweepGenerations() > 3,
    { timeout: 30000 });
  // A key ends nothing: Space pauses.
  await page.keyboard.press(' ');
  const paused = await settle();
  await new Promise((r) => setTimeout(r, 600));
  assert.equal(await generation(), paused, 'paused, it ran on');
  assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
  // I shows the line with the seed, and takes it away.
  await page.keyboard.press('i');
  await page.waitForFunction(() => !document.getElementById('info').hidden, { timeout: 5000 });
  assert.match(await page.$eval('#info', (e) => e.textContent),
    new RegExp(`^seed 5 +generation ${paused} +paused`));
  await page.keyboard.press('I');
  await page.waitForFunction(() => document.getElementById('info').hidden, { timeout: 5000 });
  // The Step button and the right arrow: one generation each.
  await page.click('#controls [data-action=step]');
  await page.waitForFunction((g) => window.chromasweepGenerations() === g, { timeout: 5000 }, paused + 1);
  await page.keyboard.press('ArrowRight');
  const n = paused + 2;
  await page.waitForFunction((g) => window.chromasweepGenerations() === g, { timeout: 5000 }, n);
  // Save (the button): the download is the headless tool's picture.
  await page.click('#controls [data-action=save]');
  const file = join(downloads, `chromasweep-5-${n}.png`);
  for (let i = 0; i < 100 && !(await readFile(file).then(() => true, () => false)); ++i)
    await new Promise((r) => setTimeout(r, 100));
  const out = headlessrun(5, n);
  const differ = spawnSync('compare', ['-metric', 'AE', file, out('png'), '/dev/null']);
  assert.equal(differ.stderr.toString().trim(), '0', 'pixels of the download that differ');
  assert.match(await page.$eval('#message', (e) => e.textContent), new RegExp(`chromasweep-5-${n}.png`));
  // The keys' help, from the program's one list.
  await page.keyboard.press('h');
  await page.waitForFunction(() => !document.getElementById('help').hidden, { timeout: 5000 });
  assert.match(await page.$eval('#keys', (e) => e.textContent), /Escape or Q/);
  // N: a new seed, from its start.
  await page.keyboard.press('n');
  await page.waitForFunction(() => window.chromasweepGenerations() === 0, { timeout: 5000 });
  // End (the button): the end screen, whose link keeps the explore choice.
  await page.click('#controls [data-action=quit]');
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
  assert.match(await page.$eval('#link', (e) => e.getAttribute('href')), /^\/\?seed=[0-9]+&explore=1$/);
  assert.deepEqual(problems, []);
  await cdp.detach();
  await page.close();
});

test('a bad explore choice is said on the page', async () => {
  const { page } = await open('?explore=yes');
  assert.match(await page.$eval('#problem', (e) => e.textContent), /"explore=yes" is not 0 or 1/);
  await page.close();
});

test('a hidden page pauses the run, and it goes on when shown', async () => {
  const { page, problems } = await open('?seed=4&generations=100000000');
  await page.waitForFunction(() => window.chromasweepGenerations && window.chromasweepGenerations() > 20);
  const other = await browser.newPage();
  await other.bringToFront(); // the run's page is hidden now
  await page.waitForFunction(() => document.hidden);
  await new Promise((r) => setTimeout(r, 200));
  const g1 = await page.evaluate(() => window.chromasweepGenerations());
  await new Promise((r) => setTimeout(r, 1000));
  const g2 = await page.evaluate(() => window.chromasweepGenerations());
  assert.ok(g2 - g1 <= 1, `hidden, it ran ${g2 - g1} generations`);
  await page.bringToFront();
  await new Promise((r) => setTimeout(r, 1000));
  const g3 = await page.evaluate(() => window.chromasweepGenerations());
  assert.ok(g3 > g2 + 5, `shown again, it ran ${g3 - g2} generations`);
  assert.deepEqual(problems, []);
  await other.close();
  await page.close();
});

test('leaving full screen ends the run', async () => {
  const { page, problems } = await open('?seed=9');
  await page.waitForFunction(() => !document.getElementById('start').disabled);
  await page.click('#start');
  await page.waitForFunction(() => document.fullscreenElement != null, { timeout: 5000 });
  await new Promise((r) => setTimeout(r, 500));
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
  assert.match(await page.$eval('#endtext', (e) => e.textContent), /seed 9$/);
  assert.deepEqual(problems, []);
  await page.close();
});

test('the calm choice shows at most two pictures a second, and the end screen keeps it', async () => {
  const { page, problems } = await open('?seed=6&calm=1');
  assert.equal(await page.$eval('#calm', (e) => e.checked), true, '?calm=1 checks the choice');
  await page.waitForFunction(() => !document.getElementById('start').disabled);
  await page.click('#start');
  await page.waitForFunction(() => window.chromasweepPresents && window.chromasweepPresents() >= 1,
    { timeout: 30000 });
  const p0 = await page.evaluate(() => window.chromasweepPresents());
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, 3000));
  const p1 = await page.evaluate(() => window.chromasweepPresents());
  const seconds = (Date.now() - t0) / 1000;
  assert.ok(p1 - p0 >= 2, `only ${p1 - p0} pictures in ${seconds} s`);
  assert.ok(p1 - p0 <= 2 * seconds + 1, `${p1 - p0} pictures in ${seconds} s`);
  await page.keyboard.press('a');
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 5000 });
  assert.equal(await page.$eval('#link', (e) => e.getAttribute('href')), '/?seed=6&calm=1');
  assert.equal(await page.$eval('#starting', (e) => e.hidden), true, 'Start is gone');
  await Promise.all([page.waitForNavigation(), page.click('#fresh')]);
  assert.equal(new URL(page.url()).search, '?calm=1', 'New run: a fresh seed, calm still');
  assert.deepEqual(problems, []);
  await page.close();
});

test('a worker that stops answering leads to the end screen, and out of full screen', async () => {
  const { page, problems } = await open('?seed=11');
  await page.waitForFunction(() => !document.getElementById('start').disabled);
  await page.click('#start');
  await page.waitForFunction(() => window.chromasweepGenerations && window.chromasweepGenerations() > 5,
    { timeout: 30000 });
  await page.evaluate(() => window.chromasweepEndWorker());
  await page.waitForFunction(() => !document.getElementById('ended').hidden, { timeout: 60000 });
  assert.match(await page.$eval('#endtext', (e) => e.textContent), /^chromasweep stopped: the run stopped/);
  await page.waitForFunction(() => document.fullscreenElement == null, { timeout: 5000 });
  assert.equal(await page.$eval('#screen', (e) => e.hidden), true);
  await page.keyboard.press('Escape'); // nothing is left waiting for keys
  assert.deepEqual(problems, []);
  await page.close();
});

test('a file of the site that cannot be had is named on the page', async () => {
  // (each missing; and chromasweep.js empty, which loads without an error)
  for (const [file, how] of [['chromasweep.wasm', 'missing'], ['chromasweep.js', 'missing'],
    ['worker.js', 'missing'], ['chromasweep.js', 'empty']]) {
    const broken = await serve(site, () => {}, { ...strict, [how]: [file] });
    const { page, problems } = await open('?seed=2', 1280, 960, broken.base);
    await page.waitForFunction(() => !document.getElementById('start').disabled);
    await page.click('#start');
    await page.waitForFunction(() => !document.getElementById('ended').hidden ||
      !document.getElementById('problem').hidden, { timeout: 30000 });
    const said = await page.evaluate(() => document.getElementById('endtext').textContent +
      document.getElementById('problem').textContent);
    assert.ok(said.includes('the file ' + file + ' could not be loaded'), `${file} ${how}: ${said}`);
    assert.ok(problems.every((p) => p.includes(file)), `${file} ${how}: ${problems}`);
    await page.close();
    broken.server.close();
  }
  // and the page's own script: the page says which file it is
  const noscript = await serve(site, () => {}, { ...strict, missing: ['page.js'] });
  const { page } = await open('', 1280, 960, noscript.base);
  assert.match(await page.$eval('#noscript', (e) => (e.hidden ? '' : e.textContent)), /page\.js/);
  await page.close();
  noscript.server.close();
});

test('a bidirectional control in the address is shown escaped', async () => {
  const { page } = await open('?seed=%E2%80%AE5');
  const said = await page.$eval('#problem', (e) => e.textContent);
  assert.ok(said.includes('\\u{202e}5') && !said.includes('\u202e'), said);
  await page.close();
});

test('a bad seed is said on the page, not replaced by a default', async () => {
  for (const query of ['?seed=', '?seed=70000', '?seed=x', '?seed=%2B5', '?seed=5.0',
    '?seed=1&seed=2', '?seed=5&generations=x', '?seed=5&generations=-1', '?calm=true',
    '?calm=%201', '?calm=', '?calm=0&calm=1', '?calm=1&calm=0']) {
    const { page, problems } = await open(query);
    const said = await page.$eval('#problem', (e) => (e.hidden ? '' : e.textContent));
    assert.match(said, query.includes('calm') ? /"calm=/ : /seed|generations/, query);
    assert.deepEqual(problems, [], query);
    await page.close();
  }
  // and calm=0 is a choice like calm=1: the flashing run, nothing said
  const { page } = await open('?calm=0');
  assert.equal(await page.$eval('#problem', (e) => e.hidden), true);
  assert.equal(await page.$eval('#calm', (e) => e.checked), false);
  await page.close();
});
