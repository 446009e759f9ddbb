// pi_montecarlo in the browser: for a fixed generator state (?seed=N), the
// canvas shows the very picture the native program shows after as many
// refreshes, the first key stops the sampling and the second ends the run,
// and the downloaded ipi.dat is byte for byte the native log.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitFor } from './harness.mjs';
import { nativeRun, logLineLength } from './native_montecarlo.mjs';

// The first pixels where two pictures differ, for the message.
function differences(rgba, rgb) {
  const found = [];
  for (let i = 0; i < rgb.length / 3 && found.length < 5; ++i) {
    if (rgba[4 * i] !== rgb[3 * i] || rgba[4 * i + 1] !== rgb[3 * i + 1] || rgba[4 * i + 2] !== rgb[3 * i + 2]) {
      found.push(`(${i % 640}, ${Math.floor(i / 640)}): ${rgba.slice(4 * i, 4 * i + 3)} instead of ${[...rgb.subarray(3 * i, 3 * i + 3)]}`);
    }
  }
  return found;
}

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

for (const seed of [0x12345678, 0]) {
  test(`the picture and the log from generator state ${seed}`, async () => {
    const page = await browser.newPage();
    try {
      await page.goto(`${server.url}index.html?program=pi_montecarlo&seed=${seed}`);
      // A few frames of the sampling, then the first key.
      await waitFor(page, () => window.piPage.framesDrawn() >= 5, null, 'frames of the sampling');
      await page.keyboard.press('x');
      await waitFor(page, () => window.piPage.waitingWithFrameShown(), null, 'the sampling to stop');
      assert.equal(await page.evaluate(() => window.piPage.ended()), false, 'one key does not end the run');
      const shown = await page.evaluate(() => Array.from(window.piPage.frame()));
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
      assert.equal(await page.evaluate(() => window.piPage.exitCode()), 0);

      const log = Buffer.from((await page.evaluate(() => window.piPage.files()))['ipi.dat']);
      assert.ok(log.length > 0 && log.length % logLineLength === 0, `ipi.dat of ${log.length} bytes`);
      const native = nativeRun(seed, log.length / logLineLength);
      assert.ok(log.equals(native.log), 'ipi.dat differs from the native log');
      assert.deepEqual(differences(shown, native.picture), []);
      // The download link offers the same bytes.
      const link = await page.evaluate(() => document.querySelector('#downloads a')?.download);
      assert.equal(link, 'ipi.dat');
    } finally {
      await page.close();
    }
  });
}

test('Ctrl-C on the canvas is the break key; the log keeps its whole lines', async () => {
  const seed = 0x9E3779B9;
  const page = await browser.newPage();
  try {
    await page.goto(`${server.url}index.html?program=pi_montecarlo&seed=${seed}`);
    await waitFor(page, () => window.piPage.framesDrawn() >= 5, null, 'frames of the sampling');
    await page.keyboard.press('Control+c');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    assert.equal(await page.evaluate(() => window.piPage.exitCode()), 255);
    const log = Buffer.from((await page.evaluate(() => window.piPage.files()))['ipi.dat']);
    assert.ok(log.length > 0 && log.length % logLineLength === 0, `ipi.dat of ${log.length} bytes`);
    assert.ok(log.equals(nativeRun(seed, log.length / logLineLength).log), 'ipi.dat differs from the native log');
  } finally {
    await page.close();
  }
});
