// Measures the web build in headless Chromium against the native build on
// the same CPU, in one run: generations a second of a test-only run of the
// page (the SSE2 kernel as WebAssembly SIMD, presents at the browser's frame
// rate on the same thread, and their share of it), the native SSE2 kernel's
// generation (Google Benchmark), and the site's sizes, plain and gzipped.
//   scripts/web && node bench/web_measure.mjs [BUILD_DIR] [GENERATIONS]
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
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: process.getuid() === 0 ? ['--no-sandbox'] : [],
});
try {
  for (let run = 1; run <= 3; ++run) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1920, height: 1080, deviceScaleFactor: 1 });
    await page.goto(`${base}?seed=42&generations=${generations}`);
    await page.waitForFunction(() => document.title === 'chromasweep: done', { timeout: 600000 });
    const r = await page.evaluate(() => {
      const c = window.chromasweep;
      return { ms: c.ms, presents: c.presents, presentms: c.presentms };
    });
    await page.close();
    console.log(`Generation/wasm-sse2 (page, 1920x1080): ${(r.ms / generations).toFixed(2)} ms a ` +
      `generation, ${(1000 * generations / r.ms).toFixed(0)} generations/s; ${r.presents} presents ` +
      `(${(1000 * r.presents / r.ms).toFixed(1)}/s) took ${(100 * r.presentms / r.ms).toFixed(1)} % ` +
      'of the thread');
    const native = execFileSync(join(build, 'bench', 'chromasweep_bench'),
      ['--benchmark_filter=^Generation/sse2$', '--benchmark_format=csv']).toString();
    const line = native.split('\n').find((l) => l.startsWith('"Generation/sse2"'));
    const ms = Number(line.split(',')[3]);
    console.log(`Generation/sse2 (native, Google Benchmark): ${ms.toFixed(2)} ms a generation; ` +
      `the page runs at ${(ms / (r.ms / generations)).toFixed(2)}x`);
  }
} finally {
  await browser.close();
  server.close();
}
for (const f of ['chromasweep.wasm', 'chromasweep.js', 'index.html']) {
  const body = await readFile(join(site, f));
  console.log(`${f}: ${body.length} bytes, ${gzipSync(body, { level: 9 }).length} gzipped`);
}
