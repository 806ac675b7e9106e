// Measures the web build in headless Chromium against the native build on
// the same CPU, in one run: generations a second of a test-only run of the
// page (the SSE2 kernel as WebAssembly SIMD in the page's worker), with
// presents at the browser's frame rate (drawn on the page's main thread)
// and with presents off, the native SSE2 kernel's generation (Google
// Benchmark) between them, and the site's sizes, plain and gzipped.
//   scripts/web && node bench/web_measure.mjs [BUILD_DIR] [GENERATIONS]
//   BROWSER=firefox node bench/web_measure.mjs ...   (Debian's firefox-esr, over WebDriver BiDi)
//   ROUNDS=5 node bench/web_measure.mjs ...           (rounds, 3 by default)
// (puppeteer-core comes from tests/web: scripts/web installs it there)
import { createRequire } from 'node:module';
import { readFile } from 'node:fs/promises';
import { execFileSync } from 'node:child_process';
import { gzipSync } from 'node:zlib';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../tests/web/serve.mjs';

const top = join(dirname(fileURLToPath(import.meta.url)), '..');
const build = process.argv[2] || join(top, 'build');
const generations = Number(process.argv[3] || 3000);
const site = join(top, 'build-web', 'site');
const puppeteer = createRequire(join(top, 'tests', 'web', 'package.json'))('puppeteer-core');

const { server, base } = await serve(site);
const firefox = process.env.BROWSER === 'firefox';
const browser = await puppeteer.launch(firefox
  ? { browser: 'firefox', protocol: 'webDriverBiDi', headless: true,
      executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr' }
  : { executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
      args: process.getuid() === 0 ? ['--no-sandbox'] : [] });
console.log(`browser: ${await browser.version()}`);
try {
  // The page's rate with pictures at the display's rate and with none, in
  // one run, alternating with the native SSE2 kernel's generation.
  const pagerun = async (query) => {
    const page = await browser.newPage();
    await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
    await page.goto(`${base}?seed=42&generations=${generations}${query}`);
    await page.waitForFunction(() => document.title === 'chromasweep: done', { timeout: 600000 });
    const r = await page.evaluate(() => {
      const c = window.chromasweep;
      return { ms: c.ms, presents: c.presents, presentms: c.presentms };
    });
    await page.close();
    return r;
  };
  const rounds = Number(process.env.ROUNDS || 3), ratios = [];
  for (let run = 1; run <= rounds; ++run) {
    const shown = await pagerun('');
    const none = await pagerun('&presents=off');
    const native = execFileSync(join(build, 'bench', 'chromasweep_bench'),
      ['--benchmark_filter=^Generation/sse2$', '--benchmark_format=csv']).toString();
    const line = native.split('\n').find((l) => l.startsWith('"Generation/sse2"'));
    const ms = Number(line.split(',')[3]);
    const per = (r) => r.ms / generations;
    console.log(`run ${run}: the page (1920x1080), presents at the display's rate: ` +
      `${per(shown).toFixed(2)} ms a generation (${(1000 / per(shown)).toFixed(0)}/s), ` +
      `${(1000 * shown.presents / shown.ms).toFixed(1)} presents/s drawn in ` +
      `${(100 * shown.presentms / shown.ms).toFixed(1)} % of the page's thread; presents off: ` +
      `${per(none).toFixed(2)} ms (${(1000 / per(none)).toFixed(0)}/s); native SSE2 ` +
      `(Google Benchmark): ${ms.toFixed(2)} ms; the page at ${(ms / per(shown)).toFixed(2)}x ` +
      `native with presents, ${(ms / per(none)).toFixed(2)}x without; with presents at ` +
      `${(per(none) / per(shown)).toFixed(2)}x the page without`);
    ratios.push(per(none) / per(shown));
  }
  ratios.sort((a, b) => a - b);
  console.log(`with presents against without, over ${rounds} rounds: median ` +
    `${ratios[(rounds - 1) >> 1].toFixed(2)}x, ${ratios[0].toFixed(2)}-${ratios[rounds - 1].toFixed(2)}`);
} finally {
  await browser.close();
  server.close();
}
for (const f of ['chromasweep.wasm', 'chromasweep.js', 'worker.js', 'index.html']) {
  const body = await readFile(join(site, f));
  console.log(`${f}: ${body.length} bytes, ${gzipSync(body, { level: 9 }).length} gzipped`);
}
