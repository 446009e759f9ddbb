// The three text programs in the browser: the same key script typed into the
// page's terminal and into a native program in tmux leaves the same screen.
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
            { keys: ['Space'], text: '     3       ' }, { keys: ['Escape'] }] },
  { name: 'pi_bounds variant A: a key, a cursor key, F1, Esc', program: 'pi_bounds', args: ['--variant', 'A'],
    steps: [{ text: '-3.1E-0001' }, { keys: ['x'], text: '  2           8' }, { keys: ['Down'], text: '  4          32' },
            { keys: ['F1'], text: 'POMOC' }, { keys: ['Escape'] }] },
  { name: 'pi_quadrature: one table, then the break key', program: 'pi_quadrature', args: [],
    steps: [{ text: 'przedzial calkowania?' }, { keys: [{ literal: '10' }, 'Enter'], text: '(t/n)' },
            { keys: ['t', 'Enter'], text: 'Moellera' }, { keys: ['n', 'Enter'], text: 'wz. 3/8' },
            { keys: ['C-c'] }] },
];

function nativeScreen(script) {
  const out = execFileSync('python3', [path.join(root, 'tests', 'web', 'native_screen.py')],
                           { input: JSON.stringify(script), encoding: 'utf8', env: process.env });
  return JSON.parse(out);
}

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

for (const script of scripts) {
  test(script.name, async () => {
    const native = nativeScreen(script);
    const page = await browser.newPage();
    try {
      const args = encodeURIComponent(script.args.join(' '));
      await page.goto(`${server.url}index.html?program=${script.program}&args=${args}`);
      for (const step of script.steps) {
        for (const key of step.keys ?? []) {
          if (typeof key === 'object') await page.keyboard.type(key.literal);
          else if (browserKey[key]) await page.keyboard.press(browserKey[key]);
          else await page.keyboard.type(key);
        }
        if (step.text) {
          await waitFor(page, (text) => window.piPage.rows().some((row) => row.includes(text)), step.text,
                        JSON.stringify(step.text));
        }
      }
      await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
      const rows = await page.evaluate(() => window.piPage.rows().map((row) => row.trimEnd()));
      assert.deepEqual(rows, native.rows);
      assert.equal(await page.evaluate(() => window.piPage.exitCode()), native.exit);
    } finally {
      await page.close();
    }
  });
}
