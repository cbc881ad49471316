// The page as the release archive carries it (KV_PAGE_DIR: the unpacked
// folder): served by a plain static server it loads and lays its tracks;
// its compressed copies are its files; and served by its own serve.py the
// module arrives compressed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { servePage, launchChromium, openPage, startServer } from './harness.mjs';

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

// The length of the fullest row of lit pixels and the canvas' width.
function fullestRow(page) {
  return page.evaluate(() => {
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
}

test('the unpacked page shows the tracks', async () => {
  // 1400 steps of seed 3 at 1024x768: the track lies across the screen.
  const page = await openPage(browser, server.url, '?seed=3&steps=1400');
  const longest = await fullestRow(page);
  // A rail runs across (nearly) the whole width of the show.
  assert.ok(longest.best >= longest.width * 0.9, `the fullest row has ${longest.best} of ${longest.width} pixels lit`);
  await page.context().close();
});

test('the compressed copies are the files, and the module has both', () => {
  const folder = process.env.KV_PAGE_DIR;
  const names = readdirSync(folder);
  for (const name of names.filter((n) => /\.(br|gz)$/.test(n))) {
    const original = readFileSync(join(folder, name.slice(0, -3)));
    const unpacked = (name.endsWith('.br') ? brotliDecompressSync : gunzipSync)(readFileSync(join(folder, name)));
    assert.ok(unpacked.equals(original), `${name} is not ${name.slice(0, -3)}`);
  }
  for (const copy of ['kestrano-vexa.wasm.br', 'kestrano-vexa.wasm.gz', 'serve.py', 'sw.js', 'manifest.webmanifest'])
    assert.ok(names.includes(copy), `${copy} is missing`);
});

test('served by its own serve.py, the module arrives compressed and the show runs', async () => {
  const own = await startServer(process.env.KV_PAGE_DIR, join(process.env.KV_PAGE_DIR, 'serve.py'));
  try {
    const page = await openPage(browser, 'about:blank', '', { width: 640, height: 480, ready: false,
                                                             options: { serviceWorkers: 'block' } });
    const wasm = page.waitForResponse((response) => response.url().endsWith('/kestrano-vexa.wasm'));
    await page.goto(`${own.url}?seed=3`);
    assert.equal((await (await wasm).allHeaders())['content-encoding'], 'br');
    await page.waitForFunction(() => kestranoVexa.stepCount() > 0);
    await page.context().close();
  } finally {
    await own.stop();
  }
});
