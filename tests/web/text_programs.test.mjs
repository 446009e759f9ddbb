// The three text programs in the browser: the same key script typed into the
// page's terminal and into a native program in tmux leaves the same screen
// and the same exit code, and the page's colours are the PC's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { serve, launch, waitFor, root } from './harness.mjs';

// tmux's key names and the browser's.
const browserKey = { Space: ' ', Escape: 'Escape', Enter: 'Enter', BSpace: 'Backspace', F1: 'F1', Down: 'ArrowDown',
                     Up: 'ArrowUp', Left: 'ArrowLeft', Right: 'ArrowRight', 'C-c': 'Control+c' };

const scripts = [
  { name: 'pi_polygon: steps, then Esc', program: 'pi_polygon', args: [],
    steps: [{ text: '     1       ' }, { keys: ['Space'], text: '     2       ' },
            { keys: ['x'] }, { keys: ['Space'], text: '     3       ' }, { keys: ['Escape'] }] },
  { name: 'pi_bounds variant A: a key, a cursor key, F1, Esc', program: 'pi_bounds', args: ['--variant', 'A'],
    steps: [{ text: '-3.1E-0001' }, { keys: ['x'], text: '  2           8' }, { keys: ['Down'], text: '  4          32' },
            { keys: ['F1'], text: 'POMOC' }, { keys: ['Escape'] }] },
  { name: 'pi_quadrature: one table, then the break key', program: 'pi_quadrature', args: [],
    steps: [{ text: 'przedzial calkowania?' }, { keys: [{ literal: '10' }, 'Enter'], text: '(t/n)' },
            { keys: ['t', 'Enter'], text: 'Moellera' }, { keys: ['n', 'Enter'], text: 'wz. 3/8' },
            { keys: [{ literal: '$1x' }, 'BSpace', 'BSpace', { literal: '20' }, 'Enter'], text: '(t/n)' },
            { keys: ['n', 'Enter'], text: 'Moellera' }, { keys: ['t', 'Enter'] },
            { text: 'przedzial calkowania?' }, { keys: ['C-c'] }] },
  { name: 'pi_bounds: an unknown option is a usage error', program: 'pi_bounds', args: ['--printer'], steps: [] },
  { name: 'pi_quadrature: a count of zero is run-time error 207', program: 'pi_quadrature', args: [],
    steps: [{ text: 'przedzial calkowania?' }, { keys: ['0', 'Enter'], text: '(t/n)' },
            { keys: ['t', 'Enter'], text: 'Moellera' }, { keys: ['n', 'Enter'] }] },
];

// The place of a run-time error is an offset in the program's image, which
// differs between the two builds.
const withoutPlace = (row) => row.replace(/(Runtime error \d{3} at )[0-9A-F]{4}:[0-9A-F]{4}\./, '$1XXXX:XXXX.');

function nativeScreen(script) {
  const out = execFileSync('python3', [path.join(root, 'tests', 'web', 'native_screen.py')],
                           { input: JSON.stringify(script), encoding: 'utf8', env: process.env });
  return JSON.parse(out);
}

async function typeKeys(page, keys) {
  for (const key of keys ?? []) {
    if (typeof key === 'object') await page.keyboard.type(key.literal);
    else if (browserKey[key]) await page.keyboard.press(browserKey[key]);
    else await page.keyboard.type(key);
  }
}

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
      for (const step of script.steps) {
        await typeKeys(page, step.keys);
        if (step.text) {
          await waitFor(page, (text) => window.piPage.rows().some((row) => row.includes(text)), step.text,
                        JSON.stringify(step.text));
        }
      }
      await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
      const rows = await page.evaluate(() => window.piPage.rows().map((row) => row.trimEnd()));
      assert.deepEqual(rows.map(withoutPlace), native.rows.map(withoutPlace));
      assert.equal(await page.evaluate(() => window.piPage.exitCode()), native.exit);
      assert.deepEqual(await page.evaluate(() => window.piPage.cursor()), native.cursor);
      assert.match(await page.evaluate(() => document.getElementById('end-status').textContent),
                   new RegExp(`kodem wyjscia ${native.exit}\\.`));
    } finally {
      await page.close();
    }
  });
}

// The colour a text is drawn in on the page, as the browser computes it.
function colourOf(page, text) {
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
    for (const step of steps) {
      await typeKeys(page, step.keys);
      if (step.text) {
        await waitFor(page, (text) => window.piPage.rows().some((row) => row.includes(text)), step.text,
                      JSON.stringify(step.text));
      }
    }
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
