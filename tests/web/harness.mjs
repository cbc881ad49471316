// What the page's tests share: the page served on 127.0.0.1 by the test
// itself, and Debian's Chromium started headless through playwright-core.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const repository = fileURLToPath(new URL('../..', import.meta.url));
export const pageFolder = process.env.KV_PAGE_DIR || join(repository, 'build/web/page');

const types = { '.png': 'image/png', '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.webmanifest': 'application/manifest+json' };

// Serves the page's folder, and `expected` (a folder of reference pictures)
// under /expected/; returns { url, close }. Addresses may be as long as a
// browser sends them (the page's tests try megabytes).
export async function servePage(expected = null) {
  const server = createServer({ maxHeaderSize: 8 << 20 }, async (request, response) => {
    let path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    let folder = pageFolder;
    if (expected && path.startsWith('/expected/')) {
      folder = expected;
      path = path.slice('/expected'.length);
    }
    const file = join(folder, path.endsWith('/') ? join(path, 'index.html') : path);
    if (!file.startsWith(folder)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) };
}

// Debian's Chromium, with everything that would reach out to the network
// (and be refused here) turned off, in a profile of its own.
export async function launchChromium() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--no-first-run'],
  });
}

// A page of `width` x `height` CSS pixels at `scale` device pixels each,
// loaded with `query` and ready (its first picture drawn, unless `ready` is
// false). `init` runs in the page before its own scripts; `options` go to
// the browser context (reducedMotion, javaScriptEnabled, ...); `route`
// gets the page before it loads; `timeout` (ms) bounds each wait of the
// page's test.
export async function openPage(browser, url, query, { width = 1024, height = 768, scale = 1, locale = 'en-US', init = null,
                                                      options = {}, route = null, ready = true, timeout = 30000 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, locale, ...options });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.setDefaultTimeout(timeout);
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  if (route) await route(page);
  await page.goto(url + query);
  if (ready)
    await page.waitForFunction(() => document.body.dataset.ready === '1' || document.querySelector('#message:not([hidden])'));
  if (problems.length) throw new Error(problems.join('\n'));
  return page;
}

// How many pixels of the page's canvas (or of the picture at `shownUrl`,
// such as a screenshot) differ from the picture at `pictureUrl`, both read
// as RGBA bytes without colour conversion, and the first that does; a
// different size counts every pixel.
export async function differingPixels(page, pictureUrl, shownUrl = null) {
  return page.evaluate(async ([address, shownAddress]) => {
    const pixelsOf = async (url) => {
      const blob = await (await fetch(url)).blob();
      const picture = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const scratch = new OffscreenCanvas(picture.width, picture.height).getContext('2d');
      scratch.drawImage(picture, 0, 0);
      return scratch.getImageData(0, 0, picture.width, picture.height);
    };
    const canvas = document.getElementById('show');
    const wanted = await pixelsOf(address);
    const shown = shownAddress ? await pixelsOf(shownAddress) : canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    if (wanted.width !== shown.width || wanted.height !== shown.height)
      return { count: shown.width * shown.height, first: `size ${shown.width}x${shown.height}, expected ${wanted.width}x${wanted.height}` };
    const want = wanted.data, got = shown.data;
    const width = shown.width;
    let count = 0, first = null;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
        if (first === null) {
          const x = (i / 4) % width, y = Math.floor(i / 4 / width);
          first = `(${x}, ${y}): ${got.slice(i, i + 3)} instead of ${want.slice(i, i + 3)}`;
        }
        ++count;
      }
    }
    return { count, first };
  }, [pictureUrl, shownUrl]);
}

// What a hidden tab shows the page: the visibility override stands in for
// a tab in the background (headless Chromium keeps every tab visible).
// Afterwards setPageHidden(on) in the page hides or shows it.
export function addVisibilityOverride(page) {
  return page.evaluate(() => {
    window.setPageHidden = (on) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => on });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (on ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    };
  });
}

// Starts serve.py on a free port for `folder`; resolves to { url, stop }.
export function startServer(folder, script = join(pageFolder, 'serve.py')) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [script, '--port', '0', '--quiet', folder], { stdio: ['ignore', 'pipe', 'inherit'] });
    let said = '';
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const found = said.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (found) resolve({ url: found[0], stop: () => new Promise((done) => { server.once('exit', done); server.kill(); }) });
    });
    server.once('exit', (code) => reject(new Error(`serve.py ended (${code}) before it said its address: ${said}`)));
  });
}


// Clicks one of the buttons the page shows on a move of the pointer: the
// pointer moves onto it first, so that it stays while the pointer is there.
export async function clickOverlayButton(page, id) {
  const box = await page.locator(`#${id}`).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.click(`#${id}`);
}
