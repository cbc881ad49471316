// The page as the release archive carries it (KV_PAGE_DIR: the unpacked
// folder), served by a plain static server: it loads and lays its tracks.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { servePage, launchChromium, openPage } from './harness.mjs';

let server, browser;
before(async () => {
  assert.ok(process.env.KV_PAGE_DIR, 'KV_PAGE_DIR names the unpacked page');
  server = await servePage();
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

test('the unpacked page shows the tracks', async () => {
  // 1400 steps of seed 3 at 1024x768: the track lies across the screen.
  const page = await openPage(browser, server.url, '?seed=3&steps=1400');
  const longest = await page.evaluate(() => {
    const canvas = document.getElementById('show');
    const { data, width, height } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let best = 0;
    for (let y = 0; y < height; ++y) {
      let lit = 0;
      for (let x = 0; x < width; ++x) {
        const i = (y * width + x) * 4;
        if (data[i] || data[i + 1] || data[i + 2]) ++lit;
      }
      best = Math.max(best, lit);
    }
    return { best, width };
  });
  // A rail runs across (nearly) the whole width of the show.
  assert.ok(longest.best >= longest.width * 0.9, `the fullest row has ${longest.best} of ${longest.width} pixels lit`);
});
