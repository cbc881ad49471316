// The page's picture after K steps is the headless player's, pixel for
// pixel: the same seed, settings and size give the same show (the page's
// own settings, such as the viewing distance, as the player's they stand for). Each case is
// one the next step changes, and one whose picture each of its settings
// changes (a bad value's case: one the nearest value would change), so a
// page a step early or late, or one that ignored a setting, fails it.
// A setting changed in the settings panel reaches the picture too, and is
// still there after a reload.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { servePage, launchChromium, openPage, differingPixels, repository, clickOverlayButton } from './harness.mjs';

const player = process.env.KV_PLAYER || join(repository, 'build/native/bin/kestrano-play');

// A frame is a picture of steps, not of time: the speed settings change
// none (the live page's speed is checked in pace.test.mjs).
const cases = [
  // Tracks being laid.
  { seed: 3, steps: 700, size: [1024, 768], settings: {} },
  // A train mid-screen moving right, its plate and the corner logo.
  { seed: 3, steps: 2200, size: [1024, 768], settings: {} },
  // Settings from the address: in random order this seed's first train is
  // a Linara one; without Linara another runs.
  { seed: 22, steps: 2000, size: [1024, 768], settings: { 'train-type': 0, linara: 0 } },
  // A bad value runs with the default (the fixed order), not the nearest
  // value (0, random order) as the programs' options would.
  { seed: 3, steps: 2200, size: [1024, 768], settings: {}, address: { 'train-type': -1 }, unlike: [{ 'train-type': 0 }] },
  // Random order, a train moving left; 1440 rows make every show pixel a
  // 2 x 2 block, so the screen (not the canvas) is compared.
  { seed: 5, steps: 2100, size: [2560, 1440], settings: { 'train-type': 0 } },
  // Seen across the room, 1080 rows get pixels of 2 x 2 (at a desk: 1 x 1).
  { seed: 3, steps: 2200, size: [1920, 1080], settings: {}, address: { 'viewing-distance': 'room' },
    player: { 'pixel-size': 2 }, unlike: [{}] },
];

let server, browser, folder;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'kv-page-'));
  server = await servePage(folder);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(folder, { recursive: true, force: true });
});

// The player's frames `steps` and `steps + 1` with `settings`, in a folder
// of their own under the served one; resolves to the folder's name. Each
// is made once, however many tests ask for it at the same time.
const made = new Map();
function playerFrames(seed, steps, size, settings) {
  const name = `seed-${seed}-${steps}-${size.join('x')}-` +
               (Object.entries(settings).map(([k, v]) => `${k}-${v}`).join('-') || 'defaults');
  if (!made.has(name)) {
    const options = Object.entries(settings).flatMap(([option, value]) => [`--${option}`, String(value)]);
    made.set(name, promisify(execFile)(player, ['--seed', String(seed), '--size', size.join('x'), '--ticks', String(steps + 1),
                                                 '--frames', `${steps},${steps + 1}`, '--out', join(folder, name), ...options])
      .then(() => name));
  }
  return made.get(name);
}

// The screenshot where show pixels are blocks, else null (the canvas is the screen).
async function shownPicture(page, name) {
  if ((await page.evaluate(() => kestranoVexa.size()[2])) === 1) return null;
  writeFileSync(join(folder, name, 'screen.png'), await page.screenshot());
  return `/expected/${name}/screen.png`;
}

// Pages and player runs in parallel.
describe('the player\'s pictures', { concurrency: 3 }, () => {
  for (const { seed, steps, size, settings, address = {}, player: playerSettings = settings, unlike } of cases) {
    const query = new URLSearchParams({ seed, steps, ...settings, ...address }).toString();
    test(`?${query} at ${size.join('x')} is the player's frame ${steps}`, async () => {
      const name = await playerFrames(seed, steps, size, playerSettings);
      const expected = readFileSync(join(folder, name, `frame-${steps}.png`));
      // Without each setting (or with the value a bad one is not to become)
      // the picture would differ: the case can tell a page that ignores it.
      const others = unlike || Object.keys(settings).map((dropped) =>
        Object.fromEntries(Object.entries(settings).filter(([key]) => key !== dropped)));
      for (const other of others) {
        const otherName = await playerFrames(seed, steps, size, other);
        assert.ok(!expected.equals(readFileSync(join(folder, otherName, `frame-${steps}.png`))),
                  `the frame with ${JSON.stringify(other)} is the same: the case cannot tell them apart`);
      }

      const [width, height] = size;
      const page = await openPage(browser, server.url, `?${query}`, { width, height });
      const shown = await shownPicture(page, name);
      const same = await differingPixels(page, `/expected/${name}/frame-${steps}.png`, shown);
      assert.equal(same.count, 0, `${same.count} pixels differ, the first at ${same.first}`);
      const later = await differingPixels(page, `/expected/${name}/frame-${steps + 1}.png`, shown);
      assert.ok(later.count > 0, 'the next step changes nothing: the case cannot tell the steps apart');
      await page.context().close();
    });
  }

  test('a setting changed in the settings panel reaches the picture and stays after a reload', async () => {
    const seed = 22, steps = 2000, size = [1024, 768];
    const withLinara = await playerFrames(seed, steps, size, { 'train-type': 0 });
    const withoutLinara = await playerFrames(seed, steps, size, { 'train-type': 0, linara: 0 });
    const page = await openPage(browser, server.url, `?seed=${seed}&steps=${steps}&train-type=0`, { width: 1024, height: 768 });
    const matches = async (name) => (await differingPixels(page, `/expected/${name}/frame-${steps}.png`)).count === 0;
    assert.ok(await matches(withLinara), 'the picture before the change is not the player\'s');

    await clickOverlayButton(page, 'settings-button');
    await page.uncheck('#setting-linara');
    await page.waitForFunction(() => document.body.dataset.ready === '1' && /linara=0/.test(location.search));
    assert.ok(await matches(withoutLinara), 'the panel\'s Linara setting did not reach the picture');
    assert.equal(new URL(page.url()).search, `?seed=${seed}&steps=${steps}&linara=0&train-type=0`);

    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    assert.ok(await matches(withoutLinara), 'after a reload the setting is gone');
    // An address without settings takes what this browser kept.
    await page.goto(`${server.url}?seed=${seed}&steps=${steps}`);
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    assert.ok(await matches(withoutLinara), 'a visit without settings in the address did not take the kept ones');
    assert.equal(new URL(page.url()).search, `?seed=${seed}&steps=${steps}&linara=0&train-type=0`);
    await page.context().close();
  });
});
