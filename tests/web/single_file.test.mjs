// The page in one file, opened from file:// as a double-click or a USB stick
// opens it: the text programs' key scripts give the native screens, started
// from the address as on the served page, and the printer copy and ipi.dat
// download byte for byte as the native programs write them.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch, waitFor, singleFile, download } from './harness.mjs';
import { scripts, englishScripts, nativeScreen, playSteps, assertEndsAsNative } from './key_scripts.mjs';
import { nativeRun, logLineLength } from './native_montecarlo.mjs';

let browser;
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); });

const address = (program, args) => `${singleFile}?program=${program}&args=${encodeURIComponent(args.join(' '))}`;

for (const script of scripts) {
  test(`from file://: ${script.name}`, async () => {
    const native = nativeScreen(script);
    const page = await browser.newPage();
    try {
      await page.goto(address(script.program, script.args));
      await playSteps(page, script.steps);
      await assertEndsAsNative(page, native);
    } finally {
      await page.close();
    }
  });
}

// The catalog is in the modules of the one file too.
test('from file://, with ?lang=en: the page and pi_quadrature in English', async () => {
  const script = englishScripts.find((s) => s.program === 'pi_quadrature');
  const native = nativeScreen(script);
  const page = await browser.newPage();
  try {
    await page.goto(`${singleFile}?lang=en`);
    assert.equal(await page.title(), 'Four ways to π');
    await page.click('[data-program="pi_quadrature"]');
    await playSteps(page, script.steps);
    await assertEndsAsNative(page, native);
    assert.equal(await page.textContent('#end-status'), 'The program ended with exit code 255.');
  } finally {
    await page.close();
  }
});

test('from file://: the printer copy, downloaded', async () => {
  const steps = [{ text: '-3.1E-0001' }, { keys: ['x'], text: '  2           8' }, { keys: ['F1'], text: 'POMOC' },
                 { keys: ['Escape'] }];
  const native = nativeScreen({ program: 'pi_bounds', args: ['--variant', 'B', '--printer', 'drukarka.txt'], steps,
                                files: ['drukarka.txt'] });
  const page = await browser.newPage();
  try {
    await page.goto(singleFile);
    await page.selectOption('#bounds-variant', 'B');
    await page.check('#bounds-printer');
    await page.click('[data-program="pi_bounds"]');
    await playSteps(page, steps);
    await assertEndsAsNative(page, native);
    const copy = await download(page, '#downloads a[download="drukarka.txt"]');
    assert.ok(copy.length > 0 && copy.equals(Buffer.from(native.files['drukarka.txt'], 'base64')),
              'the downloaded printer copy differs from the native one');
  } finally {
    await page.close();
  }
});

test('from file://: ipi.dat, downloaded', async () => {
  const seed = 0x2468ACE0;
  const page = await browser.newPage();
  try {
    await page.goto(`${singleFile}?program=pi_montecarlo&seed=${seed}`);
    await waitFor(page, () => window.piPage.framesDrawn() >= 5, null, 'frames of the sampling');
    await page.keyboard.press('x');
    await waitFor(page, () => window.piPage.waitingWithFrameShown(), null, 'the sampling to stop');
    await page.keyboard.press('x');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    const log = await download(page, '#downloads a[download="ipi.dat"]');
    assert.ok(log.length > 0 && log.length % logLineLength === 0, `ipi.dat of ${log.length} bytes`);
    assert.ok(log.equals(nativeRun(seed, log.length / logLineLength).log), 'the downloaded ipi.dat differs');
  } finally {
    await page.close();
  }
});
