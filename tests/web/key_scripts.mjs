// The key scripts of the text programs and their native screens: a script
// typed into the page's terminal and into a native program in tmux
// (native_screen.py) must leave the same screen, exit code and cursor.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { waitFor, root } from './harness.mjs';

// tmux's key names and the browser's.
export const browserKey = { Space: ' ', Escape: 'Escape', Enter: 'Enter', BSpace: 'Backspace', F1: 'F1',
                            Down: 'ArrowDown', Up: 'ArrowUp', Left: 'ArrowLeft', Right: 'ArrowRight', 'C-c': 'Control+c' };

export const scripts = [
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

// The same in English: the programs in the page's English, the native ones
// under an English locale.  y is yes.
export const englishLocale = { LC_ALL: 'en_US.UTF-8', LANG: 'en_US.UTF-8' };
export const englishScripts = [
  { name: 'pi_polygon in English: steps, then Esc', program: 'pi_polygon', args: [],
    steps: [{ text: 'DOUBLES THE NUMBER' }, { keys: ['Space'], text: '     2       ' }, { keys: ['Escape'] }] },
  { name: 'pi_bounds in English: a key, F1, Esc', program: 'pi_bounds', args: [],
    steps: [{ text: '-3.1E-0001' }, { keys: ['Space'], text: '  2           8' }, { keys: ['F1'], text: 'HELP' },
            { keys: ['Escape'] }] },
  { name: 'pi_quadrature in English: one table with y for yes, then the break key', program: 'pi_quadrature', args: [],
    steps: [{ text: 'divide the interval?' }, { keys: [{ literal: '10' }, 'Enter'], text: '(y/n)' },
            { keys: ['y', 'Enter'], text: 'Moeller' }, { keys: ['n', 'Enter'], text: '3/8 rule' },
            { text: 'divide the interval?' }, { keys: ['C-c'] }] },
  { name: 'pi_bounds in English: an option without its value is a usage error', program: 'pi_bounds',
    args: ['--printer'], steps: [] },
].map((script) => ({ ...script, env: englishLocale }));

// The place of a run-time error is an offset in the program's image, which
// differs between the two builds.
export const withoutPlace = (row) => row.replace(/(Runtime error \d{3} at )[0-9A-F]{4}:[0-9A-F]{4}\./, '$1XXXX:XXXX.');

export function nativeScreen(script) {
  const out = execFileSync('python3', [path.join(root, 'tests', 'web', 'native_screen.py')],
                           { input: JSON.stringify(script), encoding: 'utf8', env: process.env });
  return JSON.parse(out);
}

export async function typeKeys(page, keys) {
  for (const key of keys ?? []) {
    if (typeof key === 'object') await page.keyboard.type(key.literal);
    else if (browserKey[key]) await page.keyboard.press(browserKey[key]);
    else await page.keyboard.type(key);
  }
}

// Each step's keys (sent by `send`), then a wait until the terminal shows the
// step's text.
export async function playSteps(page, steps, send = typeKeys) {
  for (const step of steps) {
    await send(page, step.keys);
    if (step.text) {
      await waitFor(page, (text) => window.piPage.rows().some((row) => row.includes(text)), step.text,
                    JSON.stringify(step.text));
    }
  }
}

// The run's end: the native program's screen, exit code and cursor.
export async function assertEndsAsNative(page, native) {
  await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
  const rows = await page.evaluate(() => window.piPage.rows().map((row) => row.trimEnd()));
  assert.deepEqual(rows.map(withoutPlace), native.rows.map(withoutPlace));
  assert.equal(await page.evaluate(() => window.piPage.exitCode()), native.exit);
  assert.deepEqual(await page.evaluate(() => window.piPage.cursor()), native.cursor);
  // What the keys do is said only while the program runs.
  assert.equal(await page.evaluate(() => document.getElementById('run-hint').checkVisibility()), false,
               'a hint after the end');
}
