// The page's picture after K steps is the headless player's, pixel for
// pixel: the same seed, settings and size give the same show. Each case is
// one the next step changes, so a page a step early or late fails it too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { servePage, launchChromium, openPage, differingPixels, repository } from './harness.mjs';

const player = process.env.KV_PLAYER || join(repository, 'build/native/bin/kestrano-play');

const cases = [
  // Tracks being laid.
  { seed: 3, steps: 700, size: [1024, 768], settings: {} },
  // A train mid-screen moving right, its plate and the corner logo.
  { seed: 3, steps: 2200, size: [1024, 768], settings: {} },
  // Settings from the address, fast, without one company.
  { seed: 11, steps: 2000, size: [1024, 768], settings: { 'speed-train-move': 6, linara: 0 } },
  // A bad value runs with the default: the picture of the default.
  { seed: 3, steps: 2200, size: [1024, 768], settings: {}, address: { 'show-train': 7 } },
  // Random order, a train moving left; 1440 rows make every show pixel a
  // 2 x 2 block, so the screen (not the canvas) is compared.
  { seed: 5, steps: 2100, size: [2560, 1440], settings: { 'train-type': 0 } },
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

for (const { seed, steps, size, settings, address = {} } of cases) {
  const query = new URLSearchParams({ seed, steps, ...settings, ...address }).toString();
  test(`?${query} at ${size.join('x')} is the player's frame ${steps}`, async () => {
    const name = query.replace(/[^a-z0-9]+/gi, '-');
    const out = join(folder, name);
    const options = Object.entries(settings).flatMap(([option, value]) => [`--${option}`, String(value)]);
    execFileSync(player, ['--seed', String(seed), '--size', size.join('x'), '--ticks', String(steps + 1),
                          '--frames', `${steps},${steps + 1}`, '--out', out, ...options]);
    const [width, height] = size;
    const page = await openPage(browser, server.url, `?${query}`, { width, height });
    const expected = `/expected/${name}/frame-${steps}.png`, next = `/expected/${name}/frame-${steps + 1}.png`;
    let shown = null;  // the canvas itself where its pixels are the screen's
    if ((await page.evaluate(() => kestranoVexa.size()[2])) !== 1) {
      writeFileSync(join(out, 'screen.png'), await page.screenshot());
      shown = `/expected/${name}/screen.png`;
    }
    const same = await differingPixels(page, expected, shown);
    assert.equal(same.count, 0, `${same.count} pixels differ, the first at ${same.first}`);
    const later = await differingPixels(page, next, shown);
    assert.ok(later.count > 0, 'the next step changes nothing: the case cannot tell the steps apart');
    await page.context().close();
  });
}
