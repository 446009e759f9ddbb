// pi_montecarlo's samples per second in the browser (headless chromium)
// against the native program (in a virtual X server), on this machine, in
// turns: the rate at which ipi.dat grows, between two of its write-outs.
// In the same turns, the native sampling step with 128-bit SSE2 vectors (as
// wide as WebAssembly's) and the plain loop one would write in C, from
// bench/montecarlo_bench; at the end, the seconds from the start to the end
// of the generator's period, in the browser and natively.
//
//   node bench/web/speed.mjs [SECONDS] [TURNS]
//
// Needs script/build-web and the release build with its benchmarks
// (build/release).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { serve, launch, root } from '../../tests/web/harness.mjs';

const seconds = Number(process.argv[2] ?? 0.5);
const turns = Number(process.argv[3] ?? 3);
const logLine = 51, refreshPeriod = 2500, period = 2 ** 31;
// The log when the period has ended: a line for every refresh up to 2^31.
const periodLogSize = Math.ceil(period / refreshPeriod) * logLine;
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

// The native program in a folder of its own; `measure` gets the size of its log.
async function withNativeProgram(display, measure) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'pi-speed-'));
  const program = spawn(path.join(binDir, 'montecarlo', 'pi_montecarlo'), [], {
    cwd: dir, stdio: 'ignore', env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: 'none' } });
  try {
    return await measure(async () => { try { return statSync(path.join(dir, 'ipi.dat')).size; } catch { return -1; } });
  } finally {
    program.kill('SIGTERM');
    await new Promise((done) => program.once('exit', done));
    rmSync(dir, { recursive: true, force: true });
  }
}

async function withBrowserProgram(browser, server, measure) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1024 } });
  try {
    await page.goto(`${server.url}index.html?program=pi_montecarlo`);
    return await measure(() => page.evaluate(() => window.piPage.fileSize('ipi.dat')));
  } finally {
    await page.close();
  }
}

// Seconds from the start until the log holds the whole period (the program
// has stopped its sampling by itself).
async function secondsToPeriod(start) {
  const begin = performance.now();
  await start(async (size) => {
    while (await size() < periodLogSize) {
      if (performance.now() - begin > 120000) throw new Error('the period did not end within two minutes');
      await sleep(5);
    }
  });
  return (performance.now() - begin) / 1000;
}

// The native sampling step with SSE2 vectors (the kernel named so) and the
// plain loop, in samples a second.
function nativeSteps() {
  const out = execFileSync(path.join(binDir, 'bench', 'montecarlo_bench'),
                           ['--benchmark_filter=^BM_a_PlainLoop$|^BM_b_SamplingStep/', '--benchmark_format=json',
                            `--benchmark_min_time=${seconds}`], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const benchmarks = JSON.parse(out).benchmarks;
  const rate = (found) => benchmarks.find(found).items_per_second;
  return { sse2: rate((b) => b.label === 'sse2'), scalar: rate((b) => b.name === 'BM_a_PlainLoop') };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const millions = (rate) => (rate / 1e6).toFixed(1);

const xvfb = await startXvfb();
const server = await serve();
const browser = await launch();
const rates = { browser: [], native: [], sse2: [], scalar: [] };
let periods;
try {
  for (let turn = 0; turn < turns; ++turn) {
    rates.native.push(await withNativeProgram(xvfb.display, rateOf));
    rates.browser.push(await withBrowserProgram(browser, server, rateOf));
    const steps = nativeSteps();
    rates.sse2.push(steps.sse2);
    rates.scalar.push(steps.scalar);
    console.log(`turn ${turn + 1}: ${Object.entries(rates).map(([name, all]) => `${name} ${millions(all.at(-1))} M/s`).join(', ')}`);
  }
  periods = {
    browser: await secondsToPeriod((wait) => withBrowserProgram(browser, server, wait)),
    native: await secondsToPeriod((wait) => withNativeProgram(xvfb.display, wait)),
  };
} finally {
  await browser.close();
  await server.close();
  xvfb.stop();
}
const w = median(rates.browser);
console.log('\n| medians of the turns | M samples/s | browser / this |\n|---|---:|---:|');
for (const [name, what] of [['browser', 'pi_montecarlo in chromium'], ['native', 'the native program'],
                            ['sse2', 'the native SSE2 step'], ['scalar', 'the plain loop (a)']]) {
  const rate = median(rates[name]);
  console.log(`| ${what} | ${millions(rate)} | ${(w / rate).toFixed(2)} |`);
}
console.log(`\nseconds from the start to the end of the period: browser ${periods.browser.toFixed(1)} s, ` +
            `native ${periods.native.toFixed(1)} s`);
