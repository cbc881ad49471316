// The page against what a hostile or careless address, a broken server or
// an odd window gives it: it never blocks, never stays black without a
// word, and says what went wrong in its language, in a few lines.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { pathToFileURL } from 'node:url';
import { join } from 'node:path';
import { servePage, launchChromium, openPage, pageFolder } from './harness.mjs';

let server, browser;
before(async () => {
  server = await servePage();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

const messageLines = async (page) => (await page.locator('#message').textContent()).split('\n');
const showRuns = (page) => page.waitForFunction(() => kestranoVexa.stepCount() > 0);

const manyUnknown = Array.from({ length: 2000 }, (_, i) => `u${i}=1`).join('&');
const addressCases = [
  { what: 'bad values and an unknown name', locale: 'en-US', query: '?linara=7&bogus=1&speed-train-move=5',
    expect: ['linara: "7" is not allowed (0 or 1); the default 1 applies.', 'Unknown setting "bogus": ignored.'] },
  { what: 'a bad word and a bad seed', locale: 'de-DE', query: '?track-method=zigzag&seed=x',
    expect: ['track-method: \u201Ezigzag\u201C geht nicht (lay oder fade); es gilt lay.',
             'seed: \u201Ex\u201C geht nicht (eine ganze Zahl von 0 bis 4294967295); \u00FCbergangen.'] },
  // The address is data: markup in it is shown as text.
  { what: 'markup', locale: 'en-US', query: '?%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E=1',
    expect: ['Unknown setting "<img src=x onerror=alert(1)>": ignored.'] },
  // The test's browser driver takes seconds over every event that names
  // so long an address: this case may take a minute on a loaded machine.
  { what: 'a value of 1.33 million characters', locale: 'en-US', query: `?speed-train-move=${'5'.repeat(1330000)}`,
    timeout: 120000,
    expect: ['speed-train-move: the value has 1,330,000 characters (at most 64); the default 4 applies.'] },
  { what: 'a NUL in a value', locale: 'de-DE', query: '?speed-train-move=5%00garbage',
    expect: ['speed-train-move: \u201E5\u2400garbage\u201C enth\u00E4lt ein NUL-Zeichen; es gilt 4.'] },
  { what: 'a NUL in a name', locale: 'en-US', query: '?linara%00x=0', expect: ['Unknown setting "linara\u2400x": ignored.'] },
  { what: 'a long name', locale: 'de-DE', query: `?${'n'.repeat(100)}=1`,
    expect: ['Ein Einstellungsname mit 100 Zeichen: \u00FCbergangen.'] },
  // Echoes are cut after 40 characters, never inside one.
  { what: 'a name of two-byte characters', locale: 'en-US', query: `?${encodeURIComponent('\u00F6'.repeat(50))}=1`,
    expect: [`Unknown setting "${'\u00F6'.repeat(40)}...": ignored.`] },
  { what: 'a value ending in four-byte characters', locale: 'en-US',
    query: `?track-method=${encodeURIComponent('a'.repeat(39) + '\u{1F682}'.repeat(12))}`,
    expect: [`track-method: "${'a'.repeat(39)}\u{1F682}..." is not allowed (lay or fade); the default lay applies.`] },
  // A size refused on a phone held upright, said on the page.
  { what: 'a pixel size a phone cannot show', locale: 'de-DE', query: '?pixel-size=3', size: [390, 844, 3],
    expect: ['Pixelgr\u00F6\u00DFe 3 passt nicht: bei 1170 \u00D7 2532 Bildpunkten blieben weniger als 640 \u00D7 480 ' +
             'Punkte f\u00FCr die Vorf\u00FChrung; es gilt 1 \u00D7.'] },
  { what: '2,000 unknown names', locale: 'en-US', query: `?${manyUnknown}`,
    expect: ['u0', 'u1', 'u2', 'u3', 'u4'].map((n) => `Unknown setting "${n}": ignored.`).concat(['\u2026 and 1,995 more.']) },
];

// Pages in parallel: none of these depends on the clock.
describe('messages', { concurrency: 4 }, () => {
  for (const { what, locale, query, timeout, size: [width, height, scale] = [640, 480, 1], expect } of addressCases) {
    test(`${what} in the address: a short message in the page's language, and the show runs`, async () => {
      const page = await openPage(browser, server.url, query, { width, height, scale, locale, timeout });
      assert.deepEqual(await messageLines(page), expect);
      assert.equal(await page.locator('#message').evaluate((box) => box.children.length), 0, 'markup in the message');
      await showRuns(page);
      await page.context().close();
    });
  }

  // Swaps one of the module's functions, as the page gets them, for
  // `replacement(original)` (in place of a fault that cannot be made on purpose).
  function replaceFunction(name, replacement) {
    return `(() => {
      let factory;
      Object.defineProperty(window, 'KestranoVexaModule', {
        configurable: true,
        set: (f) => { factory = f; },
        get: () => async (...args) => {
          const module = await factory(...args);
          module[${JSON.stringify(name)}] = (${replacement})(module[${JSON.stringify(name)}]);
          return module;
        },
      });
    })();`;
  }

  const failureCases = [
    { what: 'a trap in the module', query: '', fault: replaceFunction('_kv_page_wake', () => () => {
        throw new WebAssembly.RuntimeError('memory access out of bounds');
      }),
      expect: 'Die Vorf\u00FChrung ist stehen geblieben: RuntimeError: memory access out of bounds' },
    // The module's own failure (here: memory it cannot have) stops the show with its reason.
    { what: 'a failure the module catches', query: '?linara=0',
      fault: replaceFunction('_kv_page_input', (original) => () => original(0x7fffffff)),
      expect: 'Die Vorf\u00FChrung ist stehen geblieben: zu wenig Speicher' },
  ];
  for (const { what, query, fault, expect } of failureCases) {
    test(`${what} is named on the page in its language`, async () => {
      const page = await openPage(browser, server.url, query, { width: 640, height: 480, locale: 'de-DE', init: fault });
      await page.waitForFunction(() => !document.getElementById('message').hidden);
      assert.deepEqual(await messageLines(page), [expect]);
      await page.context().close();
    });
  }

  const brokenServer = [
    { what: 'a missing module', file: 'kestrano-vexa.wasm', answer: { status: 404, body: 'gone' } },
    { what: 'a damaged module', file: 'kestrano-vexa.wasm',
      answer: { status: 200, contentType: 'application/wasm', body: Buffer.from('\0asm\x01\0\0\0damaged') } },
    { what: 'a missing loader', file: 'kestrano-vexa.js', answer: { status: 404, body: 'gone' } },
  ];
  for (const { what, file, answer } of brokenServer) {
    test(`${what} is named on the page in its language`, async () => {
      const page = await openPage(browser, server.url, '', {
        width: 640, height: 480, locale: 'de-DE', ready: false,
        route: (p) => p.route(`**/${file}`, (route) => route.fulfill(answer)),
      });
      await page.waitForFunction(() => !document.getElementById('message').hidden);
      const [line] = await messageLines(page);
      assert.match(line, /^Die Vorf\u00FChrung konnte nicht geladen werden: kestrano-vexa\.js oder kestrano-vexa\.wasm fehlt/);
      await page.context().close();
    });
  }

  for (const locale of ['en-US', 'de-DE']) {
    test(`opened as a file, the page says how to serve it (${locale})`, async () => {
      const page = await openPage(browser, pathToFileURL(join(pageFolder, 'index.html')).href, '?seed=3',
                                  { width: 640, height: 480, locale });
      const [line] = await messageLines(page);
      assert.match(line, locale === 'en-US' ? /^Opened as a file, .*python3 serve\.py.*http:\/\/127\.0\.0\.1:8080\//
                                            : /^Als Datei ge\u00F6ffnet .*python3 serve\.py.*http:\/\/127\.0\.0\.1:8080\//);
      await page.context().close();
    });
  }

  const largePages = [
    // 36000 device pixels wide at pixel size 1: wider than any browser's canvas.
    { what: '12000 x 3000 CSS pixels at 3 device pixels each', width: 12000, height: 3000, scale: 3, query: '?pixel-size=1',
      expect: ['The page is 36000 \u00D7 9000 device pixels: more than the browser can draw in one picture. ' +
               'Every show pixel becomes 5 \u00D7 5 device pixels.'] },
  ];
  for (const { what, width, height, scale, query, expect } of largePages) {
    test(`a page of ${what} gets larger show pixels and says so`, async () => {
      const page = await openPage(browser, server.url, query, { width, height, scale });
      assert.deepEqual(await messageLines(page), expect);
      assert.equal(await page.locator('#message').evaluate((box) => box.children.length), 0, 'markup in the message');
      await showRuns(page);
      const [canvasWidth, canvasHeight] = await page.evaluate(() => kestranoVexa.size());
      assert.ok(canvasWidth <= 16384 && canvasHeight <= 16384 && canvasWidth * canvasHeight <= 4096 * 4096,
                `a canvas of ${canvasWidth} x ${canvasHeight}`);
      await page.context().close();
    });
  }
});

// Whether the page answers within `ms` (a blocked page does not).
const answers = (page, ms) => Promise.race([page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(true)))),
                                           new Promise((done) => setTimeout(() => done(false), ms))]);

test('a million steps run across frames with a progress line, and a resize meanwhile keeps what was run', async () => {
  const page = await openPage(browser, server.url, '?seed=3&steps=1000000', { width: 640, height: 480, ready: false });
  await page.waitForFunction(() => /of 1,000,000 steps/.test(document.getElementById('progress').textContent));
  assert.equal(await answers(page, 2000), true, 'the page did not draw a frame within 2 s');
  const before = await page.evaluate(() => [kestranoVexa.stepCount(), kestranoVexa.layouts()]);
  await page.setViewportSize({ width: 700, height: 500 });
  assert.equal(await answers(page, 2000), true, 'the page did not draw a frame within 2 s of the resize');
  await page.waitForFunction((steps) => kestranoVexa.stepCount() > steps, before[0]);
  assert.equal(await page.evaluate(() => kestranoVexa.layouts()), before[1], 'the resize started the run again');
  await page.context().close();
});

test('once its steps have run, a resize fits the picture into the window without running them again', async () => {
  const page = await openPage(browser, server.url, '?seed=3&steps=20000', { width: 640, height: 480 });
  assert.equal(await page.locator('#progress').isVisible(), false);
  const before = await page.evaluate(() => [kestranoVexa.stepCount(), kestranoVexa.layouts(), ...kestranoVexa.size()]);
  assert.equal(before[0], 20000);
  await page.setViewportSize({ width: 960, height: 480 });
  await page.waitForFunction(() => getComputedStyle(document.getElementById('show')).left === '160px');
  const after = await page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('show'));
    return [kestranoVexa.stepCount(), kestranoVexa.layouts(), ...kestranoVexa.size(), style.width, style.height];
  });
  assert.deepEqual(after, [...before, '640px', '480px']);
  await page.context().close();
});
