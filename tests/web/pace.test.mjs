// The live page in Debian's Chromium: its pace by the clock, its frame rate
// while a train moves, its speed setting, a hidden page, a bad setting, its
// size and a resize or a turned phone, full screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servePage, launchChromium, openPage, addVisibilityOverride } from './harness.mjs';

let server, browser;
before(async () => {
  server = await servePage();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Samples the page's clock, show time, phase and canvas updates every
// quarter second for `seconds`.
function watch(page, seconds) {
  return page.evaluate(async (ms) => {
    const samples = [];
    const end = performance.now() + ms;
    while (performance.now() < end) {
      samples.push({ wall: performance.now() / 1000, show: kestranoVexa.showSeconds(), mode: kestranoVexa.mode(),
                     updates: kestranoVexa.updates(), steps: kestranoVexa.stepCount() });
      await new Promise((done) => setTimeout(done, 250));
    }
    return samples;
  }, seconds * 1000);
}

// At 30 frames a second (fps=30, for battery-powered screens) the canvas
// changes at most that often; the show keeps its pace either way.
const paces = [
  { query: '?seed=3', size: { width: 1024, height: 576 }, seconds: 20, fewest: 45, most: Infinity },
  { query: '?seed=3&fps=30', size: { width: 640, height: 480 }, seconds: 10, fewest: 20, most: 31 },
];
for (const { query, size, seconds, fewest, most } of paces) {
  test(`${query}: the show keeps the clock's pace and draws ${fewest} to ${most} times a second while a train moves`, async () => {
    const page = await openPage(browser, server.url, query, size);
    const samples = await watch(page, seconds);
    const first = samples[0], last = samples.at(-1);
    const wall = last.wall - first.wall, show = last.show - first.show;
    assert.ok(wall >= seconds - 0.5, `watched for ${wall} s only`);
    assert.ok(Math.abs(show - wall) <= 0.01 * wall, `${show.toFixed(3)} s of show in ${wall.toFixed(3)} s`);

    let trainSeconds = 0, trainUpdates = 0;
    for (let i = 1; i < samples.length; ++i) {
      if (samples[i - 1].mode !== 'TrainRun' || samples[i].mode !== 'TrainRun') continue;
      trainSeconds += samples[i].wall - samples[i - 1].wall;
      trainUpdates += samples[i].updates - samples[i - 1].updates;
    }
    assert.ok(trainSeconds >= 2, `a train moved for ${trainSeconds} s only`);
    const rate = trainUpdates / trainSeconds;
    assert.ok(rate >= fewest && rate <= most, `${rate.toFixed(1)} canvas updates a second while the train moved`);
    console.log(`${query}: pace ${(show / wall).toFixed(4)}, ${rate.toFixed(1)} updates/s over ${trainSeconds.toFixed(1)} s of train`);
    await page.context().close();
  });
}

test('on a page\'s first start the first tracks come after a short dark pause', async () => {
  // Five seconds of darkness between trains; the page was dark while it loaded.
  const page = await openPage(browser, server.url, '?pause-darkness=5', { width: 640, height: 480 });
  const dark = await page.evaluate(() => new Promise((done) => {
    const look = () => (kestranoVexa.mode() === 'TracksIn' ? done(performance.now() - kestranoVexa.firstFrameMs())
                                                          : requestAnimationFrame(look));
    look();
  }));
  assert.ok(dark < 3000, `the first tracks came ${dark.toFixed(0)} ms after the first frame`);
  await page.context().close();
});

test('a hidden page runs no steps and, back again, goes on without a burst', async () => {
  const page = await openPage(browser, server.url, '?seed=3', { width: 800, height: 600 });
  // Into the laying of the tracks, a step every 3 ms.
  await page.waitForFunction(() => kestranoVexa.mode() === 'TracksIn' && kestranoVexa.stepCount() > 100);
  await addVisibilityOverride(page);
  await page.evaluate(() => setPageHidden(true));
  const hiddenAt = await page.evaluate(() => kestranoVexa.stepCount());
  await page.waitForTimeout(3000);
  assert.equal(await page.evaluate(() => kestranoVexa.stepCount()), hiddenAt, 'steps ran while hidden');

  // The steps of each frame after coming back: a page that caught up on the
  // hidden time would run the pacer's whole allowance (64) in one.
  const perFrame = await page.evaluate(async () => {
    const counts = [];
    let last = kestranoVexa.stepCount();
    setPageHidden(false);
    for (let i = 0; i < 20; ++i) {
      await new Promise((done) => requestAnimationFrame(done));
      counts.push(kestranoVexa.stepCount() - last);
      last = kestranoVexa.stepCount();
    }
    return counts;
  });
  assert.ok(perFrame.some((n) => n > 0), `no step after coming back: ${perFrame}`);
  assert.ok(Math.max(...perFrame) < 64, `steps per frame after coming back: ${perFrame}`);
  await page.context().close();
});

const badSettings = [
  { locale: 'en-US', query: '?linara=7&bogus=1&speed-train-move=5',
    expect: ['linara: "7" is not allowed (0 or 1); the default 1 applies.', 'Unknown setting "bogus": ignored.'] },
  { locale: 'de-DE', query: '?track-method=zigzag&seed=x',
    expect: ['track-method: \u201Ezigzag\u201C geht nicht (lay oder fade); es gilt lay.',
             'seed: \u201Ex\u201C geht nicht (eine ganze Zahl von 0 bis 4294967295); \u00FCbergangen.'] },
  // The address is data: markup in it is shown as text.
  { locale: 'en-US', query: '?%3Cimg%20src%3Dx%20onerror%3Dalert(1)%3E=1',
    expect: ['Unknown setting "<img src=x onerror=alert(1)>": ignored.'] },
];

for (const { locale, query, expect } of badSettings) {
  test(`a bad setting shows a message and the show runs (${locale} ${query})`, async () => {
    const page = await openPage(browser, server.url, query, { width: 640, height: 480, locale });
    const box = page.locator('#message');
    assert.equal(await box.isVisible(), true);
    assert.deepEqual((await box.textContent()).split('\n'), expect);
    assert.equal(await box.evaluate((element) => element.children.length), 0, 'markup in the message');
    await page.waitForFunction(() => kestranoVexa.stepCount() > 0);
    await page.context().close();
  });
}

test('the speed setting sets the steps per second of show time', async () => {
  // Fastest: a track or train step every 1 ms (the default: 3 ms).
  const page = await openPage(browser, server.url, '?seed=3&speed-train-move=6', { width: 640, height: 480 });
  await page.waitForFunction(() => kestranoVexa.mode() === 'TracksIn');
  const samples = await watch(page, 4);
  const moving = new Set(['TracksIn', 'TrainRun', 'TracksOut']);
  let steps = 0, show = 0;
  for (let i = 1; i < samples.length; ++i) {
    if (!moving.has(samples[i - 1].mode) || !moving.has(samples[i].mode)) continue;
    steps += samples[i].steps - samples[i - 1].steps;
    show += samples[i].show - samples[i - 1].show;
  }
  assert.ok(show >= 2, `the tracks and the train moved for ${show} s of show only`);
  const rate = steps / show;
  assert.ok(Math.abs(rate - 1000) <= 20, `${rate.toFixed(1)} steps a second of show, not 1000`);
  await page.context().close();
});

test('the show fills the window in device pixels, stays crisp, and a resize in a dark pause lays it out at once', async () => {
  // 1280 x 720 CSS pixels at 2 device pixels each: 1440 device rows, so each
  // show pixel is a 2 x 2 block, as on a 2560 x 1440 monitor. The seeded
  // show's first dark pause lasts its whole 5 seconds.
  const page = await openPage(browser, server.url, '?seed=3&pause-darkness=5', { width: 1280, height: 720, scale: 2 });
  const look = () => page.evaluate(() => {
    const style = getComputedStyle(document.getElementById('show'));
    return { size: kestranoVexa.size(), width: style.width, height: style.height, rendering: style.imageRendering };
  });
  assert.deepEqual(await look(), { size: [1280, 720, 2], width: '1280px', height: '720px', rendering: 'pixelated' });
  await page.setViewportSize({ width: 600, height: 400 });
  await page.waitForFunction(() => kestranoVexa.size()[0] === 1200);
  assert.deepEqual(await look(), { size: [1200, 800, 1], width: '600px', height: '400px', rendering: 'pixelated' });
  assert.equal(await page.evaluate(() => kestranoVexa.mode()), 'Darkness');
  await page.context().close();
});

test('a turned phone goes on with the same show and takes the new size in the next dark pause', async () => {
  const page = await openPage(browser, server.url, '?speed-train-move=6&pause-darkness=0',
                              { width: 360, height: 640, scale: 2 });
  await page.waitForFunction(() => kestranoVexa.mode() === 'TrainRun');
  const before = await page.evaluate(() => ({ steps: kestranoVexa.stepCount(), layouts: kestranoVexa.layouts(),
                                              size: kestranoVexa.size() }));
  await page.setViewportSize({ width: 640, height: 360 });
  // The train goes on: the same show, its canvas fitted into the turned window.
  const during = await page.evaluate(async () => {
    await new Promise((done) => setTimeout(done, 300));
    const box = document.getElementById('show').getBoundingClientRect();
    return { steps: kestranoVexa.stepCount(), layouts: kestranoVexa.layouts(), mode: kestranoVexa.mode(),
             box: [box.left, box.top, box.right, box.bottom] };
  });
  assert.equal(during.layouts, before.layouts, 'the show started afresh while its train ran');
  assert.ok(during.steps > before.steps, `the steps went from ${before.steps} to ${during.steps}`);
  const [left, top, right, bottom] = during.box;
  assert.ok(left >= -0.5 && top >= -0.5 && right <= 640.5 && bottom <= 360.5, `the kept show lies at ${during.box}`);
  // In the next dark pause the show takes the new size, and the count goes on.
  await page.waitForFunction((layouts) => kestranoVexa.layouts() > layouts, before.layouts);
  const after = await page.evaluate(() => ({ steps: kestranoVexa.stepCount(), size: kestranoVexa.size() }));
  assert.deepEqual(after.size, [1280, 720, 1]);
  assert.ok(after.steps > during.steps, `the steps went from ${during.steps} to ${after.steps}`);
  await page.context().close();
});

const fullScreenAsks = [
  { what: 'a click on the show', ask: (page) => page.mouse.click(10, 10) },
  { what: 'a key', ask: (page) => page.keyboard.press('f') },
  { what: 'the overlay\'s button', ask: async (page) => { await page.mouse.move(300, 200); await page.click('#full-screen-button'); } },
];
for (const { what, ask } of fullScreenAsks) {
  test(`${what} asks for the full screen`, async () => {
    const page = await openPage(browser, server.url, '', { width: 640, height: 480 });
    assert.equal(await page.evaluate(() => document.fullscreenElement), null);
    await ask(page);
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.context().close();
  });
}
