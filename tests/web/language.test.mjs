// The page's language: English where the browser prefers it, else Polish,
// and `?lang=en` or `?lang=pl` chooses whatever the browser prefers.  The
// Polish page is index.html as written; in English every text of the page
// is English, and the programs speak English too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitFor } from './harness.mjs';
import { englishScripts, nativeScreen, playSteps, assertEndsAsNative } from './key_scripts.mjs';
import { nativeRun, logLineLength } from './native_montecarlo.mjs';

let server, browser;
before(async () => { server = await serve(); browser = await launch(); });
after(async () => { await browser?.close(); await server?.close(); });

// A page whose browser prefers `languages`, in this order.
async function withLanguages(languages, body, options = {}) {
  const context = await browser.newContext({ locale: languages[0], ...options });
  try {
    const page = await context.newPage();
    await page.addInitScript((list) => {
      Object.defineProperty(navigator, 'languages', { get: () => list });
      Object.defineProperty(navigator, 'language', { get: () => list[0] });
    }, languages);
    await body(page);
  } finally {
    await context.close();
  }
}

// The page's texts as it shows them, and as index.html has them.
const pageTexts = async (page) => page.evaluate(async () => {
  const texts = (doc) => ({
    lang: doc.documentElement.lang,
    title: doc.title,
    body: doc.body.textContent,
    texts: [...doc.querySelectorAll('[data-text]')].map((e) => e.textContent),
    labels: [...doc.querySelectorAll('[data-label]')].map((e) => e.getAttribute('aria-label')),
  });
  const written = new DOMParser().parseFromString(await (await fetch(location.pathname)).text(), 'text/html');
  return { shown: texts(document), written: texts(written) };
});

const polishLetters = /[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]/;

async function assertLanguage(page, language, what) {
  const { shown, written } = await pageTexts(page);
  if (language === 'pl') {
    assert.deepEqual(shown, written, `${what}: the Polish page is not index.html as written`);
    return;
  }
  assert.equal(shown.lang, 'en', what);
  assert.equal(shown.title, 'Four ways to π', what);
  assert.equal(shown.texts.length, written.texts.length, what);
  shown.texts.forEach((text, i) => {
    assert.ok(text !== '' && text !== written.texts[i] && !polishLetters.test(text), `${what}: "${text}"`);
  });
  shown.labels.forEach((label, i) => assert.ok(label && label !== written.labels[i], `${what}: "${label}"`));
}

const choices = [
  { languages: ['pl-PL'], query: '', language: 'pl' },
  { languages: ['en-US'], query: '', language: 'en' },
  { languages: ['en-GB', 'en'], query: '', language: 'en' },
  { languages: ['de-DE'], query: '', language: 'pl' },
  { languages: ['de-DE', 'PL', 'en-US'], query: '', language: 'pl' },
  { languages: ['fr-FR', 'en-CA', 'pl-PL'], query: '', language: 'en' },
  { languages: ['en-US'], query: '?lang=pl', language: 'pl' },
  { languages: ['pl-PL'], query: '?lang=en', language: 'en' },
  { languages: ['de-DE'], query: '?lang=en', language: 'en' },
  { languages: ['en-US'], query: '?lang=de', language: 'en' },
  { languages: ['pl-PL'], query: '?lang=', language: 'pl' },
];

for (const { languages, query, language } of choices) {
  test(`a browser preferring ${languages.join(', ')}${query ? ` at ${query}` : ''}: the page in ${language}`,
       async () => {
    await withLanguages(languages, async (page) => {
      await page.goto(`${server.url}index.html${query}`);
      await assertLanguage(page, language, 'the choice');
    });
  });
}

// The end of a run of pi_polygon, and the choice again, with `?lang=`
// kept in every address the page makes.
for (const language of ['en', 'pl']) {
  test(`?lang=${language} stays in the page's addresses, and its texts in the run and after`, async () => {
    await withLanguages([language === 'en' ? 'pl-PL' : 'en-US'], async (page) => {
      await page.goto(`${server.url}index.html?lang=${language}&seed=7`);
      await page.click('[data-program="pi_polygon"]');
      // The program in the page's language, not in the browser's.
      const header = language === 'en' ? 'THE Esc KEY ENDS THE CALCULATION' : 'KONCZY OBLICZENIA';
      await waitFor(page, (text) => window.piPage.rows().some((row) => row.includes(text)), header, header);
      const address = () => page.evaluate(() => Object.fromEntries(new URLSearchParams(location.search)));
      assert.deepEqual(await address(), { program: 'pi_polygon', seed: '7', lang: language });
      assert.equal(await page.textContent('#leave'), language === 'en' ? 'Stop and return to the choice'
                                                                        : 'Przerwij i wróć do wyboru');
      await page.keyboard.press('Escape');
      await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
      assert.equal(await page.textContent('#end-status'), language === 'en' ? 'The program ended with exit code 0.'
                                                                             : 'Program zakończył się z kodem wyjścia 0.');
      await page.click('#again');
      await waitFor(page, () => !window.piPage.ended(), null, 'the run again');
      assert.deepEqual(await address(), { program: 'pi_polygon', seed: '7', lang: language });
      await page.click('#leave');
      await waitFor(page, () => !document.getElementById('choice').hidden, null, 'the choice');
      assert.deepEqual(await address(), { seed: '7', lang: language });
      assert.match(await page.textContent('#last-status'),
                   language === 'en' ? /^pi_polygon: The program ended with exit code 255\.$/
                                     : /^pi_polygon: Program zakończył się z kodem wyjścia 255\.$/);
      // The choice's address, loaded again.
      await page.reload();
      await assertLanguage(page, language, 'the choice from its address');
    });
  });
}

// A touch screen's keys and the hint of each program, named in English.
test('in English, the keys on a touch screen, their names and the hints', async () => {
  await withLanguages(['en-US'], async (page) => {
    for (const program of ['pi_polygon', 'pi_bounds', 'pi_quadrature', 'pi_montecarlo']) {
      await page.goto(`${server.url}index.html?program=${program}`);
      const shown = await page.evaluate(() => ({
        hint: document.getElementById('run-hint').textContent,
        keys: [...document.querySelectorAll('#screen-keys button')].map((b) => [b.textContent, b.getAttribute('aria-label')]),
      }));
      for (const text of [shown.hint, ...shown.keys.flat()].filter((t) => t !== '')) {
        assert.ok(text && !polishLetters.test(text) && !/ przer| klaw|Spacja|pomoc|znak/i.test(text),
                  `${program}: "${text}"`);
      }
      assert.ok(shown.keys.length > 0, program);
    }
  }, { hasTouch: true, viewport: { width: 390, height: 844 }, isMobile: true });
});

// ---- the programs in English --------------------------------------------------

// Each English key script leaves the native English program's screen, chosen
// by ?lang=en in a Polish browser and by an English browser alike.
const ways = [
  { what: '?lang=en', languages: ['pl-PL'], query: 'lang=en&' },
  { what: 'an English browser', languages: ['en-US', 'en'], query: '' },
];
for (const script of englishScripts) {
  test(`${script.name}: the native screen`, async () => {
    const native = nativeScreen(script);
    for (const way of ways) {
      await withLanguages(way.languages, async (page) => {
        await page.goto(`${server.url}index.html?${way.query}program=${script.program}&args=${
          encodeURIComponent(script.args.join(' '))}`);
        await playSteps(page, script.steps);
        await assertEndsAsNative(page, native);
      });
    }
  });
}

// pi_montecarlo's English labels, and the same numbers in their places:
// the native picture and log in English from the same generator state.
test("pi_montecarlo's picture in English is the native one, and its log the same", async () => {
  const seed = 0x5EED1234;
  await withLanguages(['en-GB'], async (page) => {
    await page.goto(`${server.url}index.html?program=pi_montecarlo&seed=${seed}`);
    await waitFor(page, () => window.piPage.framesDrawn() >= 5, null, 'frames of the sampling');
    await page.keyboard.press('x');
    await waitFor(page, () => window.piPage.waitingWithFrameShown(), null, 'the sampling to stop');
    const shown = await page.evaluate(() => Array.from(window.piPage.frame()));
    await page.keyboard.press('x');
    await waitFor(page, () => window.piPage.ended(), null, 'the end of the run');
    const log = Buffer.from((await page.evaluate(() => window.piPage.files()))['ipi.dat']);
    assert.ok(log.length > 0 && log.length % logLineLength === 0, `ipi.dat of ${log.length} bytes`);
    const english = nativeRun(seed, log.length / logLineLength, { LANG: 'en_US.UTF-8' });
    const polish = nativeRun(seed, log.length / logLineLength);
    assert.ok(log.equals(english.log) && log.equals(polish.log), 'ipi.dat differs from the native log');
    const differs = (rgb) => rgb.some((value, i) => value !== shown[4 * Math.floor(i / 3) + (i % 3)]);
    assert.equal(differs(english.picture), false, 'the picture is not the native English one');
    assert.equal(differs(polish.picture), true, 'the picture is the Polish one');
  });
});
