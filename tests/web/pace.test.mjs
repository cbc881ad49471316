// The live page in Debian's Chromium, on a clock of its own (these run
// alone): its pace by the clock, its frame rate while a train moves (at 60
// and at 30 frames a second), a hidden page.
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
