// The three text programs in the browser: the same key script typed into the
// page's terminal and into a native program in tmux leaves the same screen
// and the same exit code, and the page's colours are the PC's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitFor } from './harness.mjs';
import { scripts, nativeScreen, playSteps, assertEndsAsNative } from './key_scripts.mjs';

async function openProgram(page, program, args) {
  await page.goto(`${server.url}index.html?program=${program}&args=${encodeURIComponent(args.join(' '))}`);
}

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

for (const script of scripts) {
  test(script.name, async () => {
    const native = nativeScreen(script);
    const page = await browser.newPage();
    try {
      await openProgram(page, script.program, script.args);
      await playSteps(page, script.steps);
      await assertEndsAsNative(page, native);
      assert.match(await page.evaluate(() => document.getElementById('end-status').textContent),
                   new RegExp(`kodem wyjścia ${native.exit}\\.`));
    } finally {
      await page.close();
    }
  });
}

// The colour a text is drawn in on the page, as the browser computes it: of
// the first span that shows it, once xterm.js has drawn it (its buffer holds
// a text a frame before its rows show it).
async function colourOf(page, text) {
  await waitFor(page, (wanted) => [...document.querySelectorAll('#terminal .xterm-rows span')]
    .some((s) => s.textContent.includes(wanted)), text, `${text} drawn`);
  return page.evaluate((wanted) => {
    const span = [...document.querySelectorAll('#terminal .xterm-rows span')].find((s) => s.textContent.includes(wanted));
    return span ? getComputedStyle(span).color : null;
  }, text);
}

test('white is white and the background black, as on a PC', async () => {
  const page = await browser.newPage();
  try {
    await openProgram(page, 'pi_polygon', []);
    await waitFor(page, () => window.piPage.rows().some((row) => row.includes('KONCZY OBLICZENIA')), null, 'the header');
    // pi_polygon writes everything in white (15).
    assert.equal(await colourOf(page, 'KONCZY OBLICZENIA'), 'rgb(255, 255, 255)');
    const background = await page.evaluate(() => getComputedStyle(document.querySelector('#terminal .xterm-screen')).backgroundColor);
    assert.match(background, /^rgba?\(0, 0, 0(, 1)?\)$|^rgba\(0, 0, 0, 0\)$/);
  } finally {
    await page.close();
  }
});

test('a program started again runs from its start', async () => {
  const page = await browser.newPage();
  try {
    await openProgram(page, 'pi_bounds', ['--variant', 'B']);
    await waitFor(page, () => window.piPage.rows().some((row) => row.includes('Wariant = B')), null, 'the header');
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    await page.keyboard.press('Enter');  // the focused button: start again
    await waitFor(page, () => !window.piPage.ended() && window.piPage.rows().some((row) => row.includes('Wariant = B')),
                  null, 'the second run');
    assert.ok((await page.evaluate(() => window.piPage.rows())).every((row) => !row.startsWith('  2 ')));
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the second run');
    assert.equal(await page.evaluate(() => window.piPage.exitCode()), 0);
  } finally {
    await page.close();
  }
});

test('the keyboard alone: the choice, the printer copy, its download', async () => {
  const steps = [{ text: '-3.1E-0001' }, { keys: ['x'], text: '  2           8' }, { keys: ['Down'], text: '  4          32' },
                 { keys: ['Escape'] }];
  const native = nativeScreen({ program: 'pi_bounds', args: ['--printer', 'drukarka.txt'], steps, files: ['drukarka.txt'] });
  const page = await browser.newPage();
  try {
    await page.goto(`${server.url}index.html`);
    await waitFor(page, () => document.activeElement?.dataset?.program === 'pi_polygon', null, 'the first program focused');
    // Past pi_bounds and its variant to the check box, tick it, back to pi_bounds.
    for (let i = 0; i < 3; ++i) await page.keyboard.press('Tab');
    await page.keyboard.press(' ');
    assert.equal(await page.evaluate(() => document.getElementById('bounds-printer').checked), true);
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await playSteps(page, steps);
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    assert.deepEqual(await page.evaluate(() => window.piPage.rows().map((row) => row.trimEnd())), native.rows);
    const copy = Buffer.from((await page.evaluate(() => window.piPage.files()))['drukarka.txt'] ?? []);
    assert.ok(copy.length > 0, 'no printer copy');
    assert.ok(copy.equals(Buffer.from(native.files['drukarka.txt'], 'base64')), 'the printer copy differs');
    assert.equal(await page.evaluate(() => document.querySelector('#downloads a')?.download), 'drukarka.txt');
    // From the end, back to the choice.
    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    await waitFor(page, () => !document.getElementById('choice').hidden, null, 'the choice again');
  } finally {
    await page.close();
  }
});

test('tones sound through Web Audio once a key was pressed', async () => {
  const page = await browser.newPage();
  try {
    await openProgram(page, 'pi_polygon', []);
    await waitFor(page, () => window.piPage.rows().some((row) => row.includes('     1       ')), null, 'the first step');
    await page.keyboard.press('x');  // ignored, with a beep; the page's first gesture
    await waitFor(page, () => window.piPage.audio() === 'running', null, 'Web Audio to run');
    await page.keyboard.press(' ');
    await waitFor(page, () => window.piPage.rows().some((row) => row.includes('     2       ')), null, 'the second step');
    // Each step is announced with one tone of 782 Hz (as near as the PC's timer makes it).
    await waitFor(page, () => window.piPage.tones().some((hz) => Math.abs(hz - 782) < 0.5), null, 'a tone of 782 Hz');
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
  } finally {
    await page.close();
  }
});
