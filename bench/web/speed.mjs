// pi_montecarlo's samples per second in the browser (headless chromium)
// against the native program (in a virtual X server), on this machine, in
// turns: the rate at which ipi.dat grows, between two of its write-outs.
//
//   node bench/web/speed.mjs [SECONDS] [TURNS]
//
// Needs script/build-web and the release build (build/release).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { serve, launch, root } from '../../tests/web/harness.mjs';

const seconds = Number(process.argv[2] ?? 0.5);
const turns = Number(process.argv[3] ?? 3);
const logLine = 51, refreshPeriod = 2500, period = 2 ** 31;
const binDir = process.env.PI_BIN_DIR ?? path.join(root, 'build', 'release');

// Samples per second from a size that grows in steps: from the first step
// after 0.3 s of warming up to the first step after `seconds` more.  The
// sampling stops by itself at the end of the generator's period (2^31
// samples): keep `seconds` below what that takes.
async function rateOf(size) {
  const step = async (after) => {
    for (const start = performance.now(); performance.now() - start < 5000;) {
      const s = await size();
      if (s > after) return { size: s, at: performance.now() };
      await sleep(2);
    }
    throw new Error('the log stopped growing: the period ended, or the program did');
  };
  await sleep(300);
  const start = await step(await size());
  await sleep(seconds * 1000);
  const end = await step(await size());
  return ((end.size - start.size) / logLine) * refreshPeriod / ((end.at - start.at) / 1000);
}

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
    xvfb.stdout.once('data', (data) => resolve({ display: `:${String(data).trim()}`, stop: () => xvfb.kill() }));
    xvfb.once('error', reject);
  });
}

async function nativeRate(display) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'pi-speed-'));
  const program = spawn(path.join(binDir, 'montecarlo', 'pi_montecarlo'), [], {
    cwd: dir, stdio: 'ignore', env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'none' } });
  try {
    return await rateOf(async () => { try { return statSync(path.join(dir, 'ipi.dat')).size; } catch { return -1; } });
  } finally {
    program.kill('SIGTERM');
    await new Promise((done) => program.once('exit', done));
    rmSync(dir, { recursive: true, force: true });
  }
}

async function browserRate(browser, server) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1024 } });
  try {
    await page.goto(`${server.url}index.html?program=pi_montecarlo`);
    return await rateOf(() => page.evaluate(() => window.piPage.fileSize('ipi.dat')));
  } finally {
    await page.close();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const millions = (rate) => (rate / 1e6).toFixed(1);

const xvfb = await startXvfb();
const server = await serve();
const browser = await launch();
const native = [], web = [];
try {
  for (let turn = 0; turn < turns; ++turn) {
    native.push(await nativeRate(xvfb.display));
    web.push(await browserRate(browser, server));
    console.log(`turn ${turn + 1}: native ${millions(native.at(-1))} M/s, browser ${millions(web.at(-1))} M/s`);
  }
} finally {
  await browser.close();
  await server.close();
  xvfb.stop();
}
const n = median(native), w = median(web);
console.log(`median: native ${millions(n)} M samples/s (${(period / n).toFixed(1)} s to the period), ` +
            `browser ${millions(w)} M samples/s (${(period / w).toFixed(1)} s to the period); ` +
            `browser / native = ${(w / n).toFixed(2)}`);
