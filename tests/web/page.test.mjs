// The page as its users meet it: the keys of the choice stay the page's, a
// run is left by the page's control or the browser's Back as the break key
// would end it, a phone shows everything without scrolling sideways and has
// the programs' keys as buttons, and every text of the page is readable.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitFor, download } from './harness.mjs';
import { nativeScreen, playSteps, assertEndsAsNative } from './key_scripts.mjs';
import { nativeRun, logLineLength } from './native_montecarlo.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true };

async function withPage(options, body) {
  const context = await browser.newContext(options);
  try {
    await body(await context.newPage());
  } finally {
    await context.close();
  }
}

const seed = 0x31415926;
const choice = () => `${server.url}index.html?seed=${seed}`;
const showsChoice = () => !document.getElementById('choice').hidden && document.getElementById('run').hidden;

// Enough refreshes drawn that the sampling has looked at its keys many times,
// and it still samples.
async function assertSampling(page) {
  await waitFor(page, () => window.piPage.framesDrawn() >= 20, null, 'frames of the sampling');
  assert.equal(await page.evaluate(() => window.piPage.waitingWithFrameShown()), false, 'the sampling has stopped');
}

// ---- the choice's keys ------------------------------------------------------

const firstScreens = [
  { key: '1', program: 'pi_polygon', args: [], steps: [{ text: '     1       ' }, { keys: ['Escape'] }] },
  { key: '2', program: 'pi_bounds', args: ['--variant', 'C'], steps: [{ text: '-3.1E-0001' }, { keys: ['Escape'] }] },
  { key: '3', program: 'pi_quadrature', args: [],
    steps: [{ text: 'przedzial calkowania?' }, { keys: [{ literal: '10' }, 'Enter'], text: '(t/n)' }, { keys: ['C-c'] }] },
];

// The screen a script leaves, from the program's start at `address` and, with
// `key`, from the choice there.
async function screenAfter(page, address, key, steps) {
  await page.goto(address);
  if (key) await page.keyboard.press(key);
  await playSteps(page, steps);
  await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
  return page.evaluate(() => ({ rows: window.piPage.rows(), cursor: window.piPage.cursor(),
                                code: window.piPage.exitCode() }));
}

for (const entry of firstScreens) {
  test(`key ${entry.key} on the choice starts ${entry.program} as a direct start does`, async () => {
    await withPage({}, async (page) => {
      const direct = await screenAfter(page, `${server.url}index.html?program=${entry.program}&args=${
        encodeURIComponent(entry.args.join(' '))}`, null, entry.steps);
      const chosen = await screenAfter(page, `${server.url}index.html`, entry.key, entry.steps);
      assert.deepEqual(chosen, direct);
    });
  });
}

test('key 4 on the choice starts pi_montecarlo sampling, the key not taken as its first', async () => {
  await withPage({}, async (page) => {
    await page.goto(choice());
    await page.keyboard.press('4');
    await assertSampling(page);
  });
});

// ---- leaving a run ----------------------------------------------------------

// Each program left while it runs; `ready`: its first screen.  The files it
// wrote are offered on the choice, as the break key leaves them.
const runs = [
  { program: 'pi_polygon', key: '1', ready: '     1       ' },
  { program: 'pi_bounds', key: '2', ready: '-3.1E-0001', printer: true },
  { program: 'pi_quadrature', key: '3', ready: 'przedzial calkowania?' },
  { program: 'pi_montecarlo', key: '4' },
];
const ways = {
  "the run view's control": (page) => page.click('#leave'),
  "the browser's Back": (page) => page.goBack(),
};

for (const run of runs) {
  for (const [way, leave] of Object.entries(ways)) {
    test(`${run.program} left by ${way}: the break key's end, the choice, the files so far`, async () => {
      await withPage({}, async (page) => {
        await page.goto(choice());
        if (run.printer) await page.check('#bounds-printer');
        await page.keyboard.press(run.key);
        if (run.ready) {
          await waitFor(page, (text) => window.piPage.rows().some((row) => row.includes(text)), run.ready, run.ready);
        } else {
          await waitFor(page, () => window.piPage.framesDrawn() >= 5, null, 'frames of the sampling');
        }
        await leave(page);
        await waitFor(page, showsChoice, null, 'the choice');
        assert.equal(await page.evaluate(() => window.piPage.exitCode()), 255);
        assert.equal(await page.evaluate(() => new URLSearchParams(location.search).get('program')), null);
        const files = await page.evaluate(() => [...document.querySelectorAll('#last-downloads a')].map((a) => a.download));
        if (run.printer) {
          assert.deepEqual(files, ['drukarka.txt']);
          const native = nativeScreen({ program: 'pi_bounds', args: ['--printer', 'drukarka.txt'],
                                        steps: [{ text: run.ready }, { keys: ['C-c'] }], files: ['drukarka.txt'] });
          const copy = await download(page, '#last-downloads a');
          assert.ok(copy.equals(Buffer.from(native.files['drukarka.txt'], 'base64')), 'the printer copy differs');
        } else if (run.program === 'pi_montecarlo') {
          assert.deepEqual(files, ['ipi.dat']);
          const log = await download(page, '#last-downloads a');
          assert.ok(log.length > 0 && log.length % logLineLength === 0, `ipi.dat of ${log.length} bytes`);
          assert.ok(log.equals(nativeRun(seed, log.length / logLineLength).log), 'ipi.dat differs from the native log');
        } else {
          assert.deepEqual(files, []);
        }
        if (way === "the browser's Back") {
          // Forward comes back to the choice, without a new run.
          await page.goForward();
          await waitFor(page, () => history.state?.view === 'choice', null, 'the choice after Forward');
          assert.ok(await page.evaluate(showsChoice), 'Forward started the program again');
        }
      });
    });
  }
}

// ---- a phone ----------------------------------------------------------------

// Nothing wider than the screen, and the terminal's 80 columns within it,
// with the largest font that fits (up to 16 px).  (A phone's browser widens
// the window to a page that is too wide: the screen's width is the one set.)
async function assertFitsWidth(page, what) {
  const screenWidth = page.viewportSize().width;
  const fit = await page.evaluate(() => {
    const screen = [...document.querySelectorAll('#terminal .xterm-screen')].find((e) => e.getClientRects().length > 0);
    const box = document.getElementById('terminal');
    const style = getComputedStyle(box);
    const room = document.getElementById('run').clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return { page: document.documentElement.scrollWidth, window: window.innerWidth,
             terminal: screen ? screen.getBoundingClientRect().width : null, room,
             font: screen ? parseFloat(getComputedStyle(screen.querySelector('.xterm-rows')).fontSize) : null };
  });
  assert.ok(fit.page <= screenWidth && fit.window === screenWidth,
            `${what}: the page is ${fit.page} px wide, its window ${fit.window} px, on a screen of ${screenWidth} px`);
  if (fit.terminal !== null) {
    assert.ok(fit.terminal <= fit.room, `${what}: the terminal is ${fit.terminal} px wide in ${fit.room} px`);
    assert.ok(fit.font === 16 || fit.terminal > 0.95 * fit.room, `${what}: the terminal's ${fit.font} px font could be larger`);
  }
}

for (const locale of ['pl-PL', 'en-US']) {
  test(`on a phone nothing scrolls sideways, and the terminal follows the width (${locale})`, async () => {
    await withPage({ ...phone, locale }, async (page) => {
      await page.goto(choice());
      await assertFitsWidth(page, 'the choice');
      for (const program of ['pi_polygon', 'pi_bounds', 'pi_quadrature', 'pi_montecarlo']) {
        await page.tap(`[data-program="${program}"]`);
        if (program === 'pi_montecarlo') {
          await waitFor(page, () => window.piPage.framesDrawn() >= 2, null, 'the picture');
        } else {
          await waitFor(page, () => window.piPage.rows().some((row) => row.trim() !== ''), null, 'the first screen');
        }
        await assertFitsWidth(page, program);
        if (program === 'pi_quadrature') {
          // Turned on its side, and back.
          await page.setViewportSize({ width: 844, height: 390 });
          await waitFor(page, () => document.querySelector('.xterm-screen').getBoundingClientRect().width > 700, null,
                        'the wider terminal');
          await assertFitsWidth(page, 'pi_quadrature on its side');
          await page.setViewportSize(phone.viewport);
          await waitFor(page, () => document.querySelector('.xterm-screen').getBoundingClientRect().width < 390, null,
                        'the narrower terminal');
          await assertFitsWidth(page, 'pi_quadrature upright again');
        }
        await page.tap('#leave');
        await waitFor(page, showsChoice, null, 'the choice');
        await assertFitsWidth(page, `the choice after ${program}`);
      }
    });
  });
}

// pi_montecarlo's picture on screens of every size: whole where it fits at a
// whole-number scale, else the square with the figures beside or below it,
// within the screen's width, and the square within its height.
const layouts = [
  { width: 1400, height: 1000, layout: 'whole' }, { width: 800, height: 600, layout: 'whole' },
  { width: 844, height: 390, layout: 'beside' }, { width: 390, height: 844, layout: 'below' },
  { width: 600, height: 900, layout: 'below' }, { width: 320, height: 568, layout: 'below' },
];

test("pi_montecarlo's picture fits every screen", async () => {
  await withPage(phone, async (page) => {
    await page.goto(`${choice()}&program=pi_montecarlo`);
    await waitFor(page, () => window.piPage.framesDrawn() >= 2, null, 'the picture');
    for (const { width, height, layout } of layouts) {
      await page.setViewportSize({ width, height });
      await waitFor(page, (wanted) => document.getElementById('graphics').dataset.layout === wanted, layout,
                    `the layout ${layout} at ${width} x ${height}`);
      const shown = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const parts = document.getElementById('graphics').dataset.layout === 'whole' ? [box('frame')] : [box('picture'), box('figures')];
        return { right: Math.max(...parts.map((r) => r.right)), square: parts[0].height, page: document.documentElement.scrollWidth };
      });
      assert.ok(shown.right <= width && shown.page <= width, `${width} x ${height}: ${JSON.stringify(shown)}`);
      assert.ok(shown.square <= height, `${width} x ${height}: the square is ${shown.square} px high`);
    }
  });
});

// tmux's key names as the on-screen keys' data-key; a literal is typed on
// the system's keyboard (text input without key events) after a tap on the
// terminal.
const screenKey = { Space: '[data-key=" "]', Escape: '[data-key="Escape"]', F1: '[data-key="F1"]',
                    Enter: '[data-key="Enter"]', BSpace: '[data-key="Backspace"]', 'C-c': '[data-key="c"][data-ctrl]' };
async function tapKeys(page, keys) {
  for (const key of keys ?? []) {
    if (typeof key === 'object') {
      await page.tap('#terminal');
      await page.keyboard.insertText(key.literal);
    } else {
      await page.tap(`#screen-keys ${screenKey[key]}`);
    }
  }
}

const tapped = [
  { program: 'pi_polygon', args: [],
    steps: [{ text: '     1       ' }, { keys: ['Space'], text: '     2       ' }, { keys: ['Space'], text: '     3       ' },
            { keys: ['Escape'] }] },
  { program: 'pi_bounds', args: [],
    steps: [{ text: '-3.1E-0001' }, { keys: ['Space'], text: '  2           8' }, { keys: ['F1'], text: 'POMOC' },
            { keys: ['Space'], text: '  3          16' }, { keys: ['Escape'] }] },
  { program: 'pi_quadrature', args: [],
    steps: [{ text: 'przedzial calkowania?' }, { keys: [{ literal: '10' }, 'Enter'], text: '(t/n)' },
            { keys: [{ literal: 't' }, 'Enter'], text: 'Moellera' }, { keys: [{ literal: 'n' }, 'Enter'], text: 'wz. 3/8' },
            { keys: [{ literal: '$1x' }, 'BSpace', 'BSpace', { literal: '20' }, 'Enter'], text: '(t/n)' },
            { keys: [{ literal: 'n' }, 'Enter'], text: 'Moellera' }, { keys: [{ literal: 't' }, 'Enter'] },
            { text: 'przedzial calkowania?' }, { keys: ['C-c'] }] },
];

for (const script of tapped) {
  test(`on a phone, ${script.program} by taps gives the native screen`, async () => {
    const native = nativeScreen(script);
    await withPage(phone, async (page) => {
      await page.goto(`${server.url}index.html`);
      await page.tap(`[data-program="${script.program}"]`);
      // The terminal takes the keys; only the program that reads lines brings up the system's keyboard.
      assert.deepEqual(await page.evaluate(() => [document.activeElement.classList.contains('xterm-helper-textarea'),
                                                  document.activeElement.inputMode]),
                       [true, script.program === 'pi_quadrature' ? 'text' : 'none']);
      await playSteps(page, script.steps, tapKeys);
      await assertEndsAsNative(page, native);
    });
  });
}

test('on a phone, a tap on pi_montecarlo\'s picture is a key, and Ctrl-C a button', async () => {
  await withPage(phone, async (page) => {
    await page.goto(choice());
    await page.tap('[data-program="pi_montecarlo"]');
    await waitFor(page, () => window.piPage.framesDrawn() >= 5, null, 'frames of the sampling');
    // The figures below the square.
    assert.equal(await page.evaluate(() => document.getElementById('graphics').dataset.layout), 'below');
    await page.tap('#picture');
    await waitFor(page, () => window.piPage.waitingWithFrameShown(), null, 'the sampling to stop');
    assert.equal(await page.evaluate(() => window.piPage.ended()), false, 'one tap ends the run');
    await page.tap('#figures');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    assert.equal(await page.evaluate(() => window.piPage.exitCode()), 0);

    // Again on a tablet's screen, with the whole picture; then on the phone's
    // after the end, the figures below the square from the last picture.
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.tap('#again');
    await assertSampling(page);
    assert.equal(await page.evaluate(() => document.getElementById('graphics').dataset.layout), 'whole');
    await page.tap('#screen-keys [data-key="c"][data-ctrl]');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    assert.equal(await page.evaluate(() => window.piPage.exitCode()), 255);
    await page.setViewportSize(phone.viewport);
    await waitFor(page, () => document.getElementById('graphics').dataset.layout === 'below', null, 'the figures below');
    // The figures' canvas shows the labels and values of the latest picture, from x = 478 and y = 21.
    assert.ok(await page.evaluate(() => {
      const figures = document.getElementById('figures');
      const shown = figures.getContext('2d').getImageData(0, 0, figures.width, figures.height).data;
      const latest = document.getElementById('frame').getContext('2d').getImageData(478, 21, figures.width, figures.height).data;
      const white = shown.some((value, i) => i % 4 === 0 && value === 255);
      return white && shown.every((value, i) => value === latest[i]);
    }), 'the figures are not those of the latest picture');
  });
});

test('the on-screen keys are named for screen readers and name the key they send', async () => {
  await withPage(phone, async (page) => {
    await page.goto(`${server.url}index.html?program=pi_bounds`);
    const keys = await page.evaluate(() => [...document.querySelectorAll('#screen-keys button')]
      .map((b) => ({ key: b.dataset.key, name: b.getAttribute('aria-label') })));
    assert.deepEqual(keys.map((k) => k.key), [' ', 'F1', 'Escape']);
    for (const { name } of keys) assert.match(name, /\p{L}{2,}/u);
  });
});

// ---- readable ---------------------------------------------------------------

// In the page: every text outside the program's terminal whose contrast
// with what is behind it is below 4.5 : 1 (WCAG's relative luminance), and
// the focused element's outline.
const pageChecks = () => {
  const parse = (text) => {
    const [r, g, b, a = 1] = text.match(/[\d.]+/g).map(Number);
    return { r, g, b, a };
  };
  const over = (top, below) => ({ r: top.r * top.a + below.r * (1 - top.a), g: top.g * top.a + below.g * (1 - top.a),
                                  b: top.b * top.a + below.b * (1 - top.a), a: 1 });
  const backdrop = (element) => {
    const layers = [];
    for (let e = element; e; e = e.parentElement) {
      const colour = parse(getComputedStyle(e).backgroundColor);
      if (colour.a > 0) layers.push(colour);
      if (colour.a === 1) break;
    }
    return layers.reverse().reduce((below, layer) => over(layer, below), { r: 255, g: 255, b: 255, a: 1 });
  };
  const luminance = ({ r, g, b }) => {
    const linear = (v) => ((v /= 255) <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4);
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  };
  const contrast = (a, b) => {
    const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (light + 0.05) / (dark + 0.05);
  };
  const low = [];
  const check = (element, text) => {
    const behind = backdrop(element);
    const ratio = contrast(over(parse(getComputedStyle(element).color), behind), behind);
    if (ratio < 4.5) low.push(`"${text}": ${ratio.toFixed(2)}`);
  };
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  let texts = 0;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const element = node.parentElement;
    const text = node.textContent.trim();
    if (!text || element.closest('.xterm, select') || element.getClientRects().length === 0) continue;
    check(element, text);
    ++texts;
  }
  for (const select of document.querySelectorAll('select')) if (select.getClientRects().length > 0) check(select, select.value);
  const focused = document.activeElement.closest('#terminal') ?? document.activeElement;
  const style = getComputedStyle(focused);
  const ring = { style: style.outlineStyle, width: parseFloat(style.outlineWidth),
                 contrast: contrast(parse(style.outlineColor), backdrop(focused.parentElement)) };
  return { low, texts, ring, focused: focused.id || focused.textContent.trim().slice(0, 20) };
};

async function assertReadable(page, view) {
  const { low, texts, ring, focused } = await page.evaluate(pageChecks);
  assert.ok(texts > 0, `${view}: no text found`);
  assert.deepEqual(low, [], `${view}: texts below 4.5 : 1`);
  assert.ok(ring.style !== 'none' && ring.width >= 2 && ring.contrast >= 3,
            `${view}: the focus on ${focused} is not visible: ${JSON.stringify(ring)}`);
}

test('every text of the choice, the run view and the end view is readable, and the focus visible', async () => {
  // Touch as well, so that the on-screen keys are there.
  await withPage({ viewport: { width: 1400, height: 1000 }, hasTouch: true }, async (page) => {
    await page.goto(choice());
    // Every control of the choice, as the keyboard moves the focus: from the
    // second to the last, and back to the first.
    for (const key of [...Array(5).fill('Tab'), ...Array(5).fill('Shift+Tab')]) {
      await page.keyboard.press(key);
      await assertReadable(page, 'the choice');
    }
    assert.equal(await page.evaluate(() => document.activeElement.dataset.program), 'pi_polygon');
    await page.check('#bounds-printer');
    await page.keyboard.press('2');
    await waitFor(page, () => window.piPage.rows().some((row) => row.includes('-3.1E-0001')), null, 'the first step');
    await assertReadable(page, 'the run view');
    await page.keyboard.press('Escape');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    await assertReadable(page, 'the end view');
    for (let i = 0; i < 2; ++i) {
      await page.keyboard.press('Shift+Tab');
      await assertReadable(page, `the end view, control ${i + 2}`);
    }
    await page.click('#back');
    await waitFor(page, showsChoice, null, 'the choice');
    // From pi_bounds, focused again, past its options and the two others to the download.
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.download), 'drukarka.txt');
    await assertReadable(page, 'the choice with the files of the run');
    await page.keyboard.press('4');
    await waitFor(page, () => window.piPage.framesDrawn() >= 2, null, 'the picture');
    assert.ok(await page.evaluate(() => document.getElementById('run-hint').checkVisibility()), 'no hint during the run');
    await assertReadable(page, "pi_montecarlo's run view");
  });
});
