// The page's language: English where the browser prefers it, else Polish,
// and `?lang=en` or `?lang=pl` chooses whatever the browser prefers.  The
// Polish page is index.html as written; in English every text of the page
// is English, and the programs speak English too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serve, launch, waitFor } from './harness.mjs';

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
      await waitFor(page, () => window.piPage.rows().some((row) => row.trim() !== ''), null, 'the first screen');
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
