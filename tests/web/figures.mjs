// Figures of the page for the notes (not a test), and its screenshots in
// docs/:
// - what a first visit transfers, through a plain static server (nothing
//   compressed) and through the page's own serve.py (stored brotli copies);
// - on a slow line (1.6 Mbit/s, 150 ms), when the title card, the first
//   frame and the first train come, for both servers;
// - the whole browser's CPU (every Chromium process) per second of show at
//   1920 x 1080, 60 and 30 frames a second, beside a page that holds a
//   canvas and does nothing and one that asks for animation frames and
//   draws nothing.
//   node tests/web/figures.mjs [SECONDS]      (default 30; build the page first)
//   node tests/web/figures.mjs shots          (the screenshots alone)
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { servePage, launchChromium, openPage, startServer, clickOverlayButton, repository } from './harness.mjs';

const shotsOnly = process.argv[2] === 'shots';
const seconds = shotsOnly ? 0 : Number(process.argv[2] || 30);
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KB`;

// Every Chromium process this script started, and their CPU seconds so far.
function chromiumCpuSeconds() {
  const children = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      children.set(Number(pid), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // Gone meanwhile.
    }
  }
  const mine = new Set([process.pid]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, { parent }] of children)
      if (!mine.has(pid) && mine.has(parent)) {
        mine.add(pid);
        grew = true;
      }
  }
  mine.delete(process.pid);
  let ticks = 0;
  for (const pid of mine) ticks += children.get(pid)?.ticks ?? 0;
  return ticks / 100;  // USER_HZ
}

// A first visit's transfer and its times on a slow line.
async function firstVisit(browser, url, slow) {
  const page = await openPage(browser, 'about:blank', '', { width: 1920, height: 1080, ready: false,
                                                           options: { serviceWorkers: 'block' } });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (slow)
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => { bytes += e.encodedDataLength; });
  await page.goto(url);
  const times = await page.evaluate(() => new Promise((done) => {
    const look = () => {
      if (window.kestranoVexa && kestranoVexa.mode() === 'TrainRun') {
        const paint = performance.getEntriesByName('first-contentful-paint')[0];
        done({ card: paint ? paint.startTime : null, frame: kestranoVexa.firstFrameMs(), train: performance.now() });
      } else {
        requestAnimationFrame(look);
      }
    };
    look();
  }));
  await page.context().close();
  return { bytes, ...times };
}

// The browser's CPU per second over `seconds` on `url` at 1920 x 1080.
async function cpuPerSecond(url) {
  const browser = await launchChromium();
  try {
    const page = await openPage(browser, 'about:blank', '', { width: 1920, height: 1080, ready: false });
    await page.goto(url);
    await page.waitForTimeout(3000);
    const before = chromiumCpuSeconds(), start = Date.now();
    await page.waitForTimeout(seconds * 1000);
    return (100 * (chromiumCpuSeconds() - before)) / ((Date.now() - start) / 1000);
  } finally {
    await browser.close();
  }
}

async function measure() {
  console.log('first visit (1920 x 1080, no cache, no service worker):');
  for (const [name, url] of [['plain static server', plain.url], ['serve.py', own.url]]) {
    const fast = await firstVisit(browser, url, false);
    const slow = await firstVisit(browser, url, true);
    console.log(`  ${name}: ${kb(fast.bytes)} transferred; on 1.6 Mbit/s with 150 ms: title card ${slow.card?.toFixed(0)} ms, ` +
                `first frame ${slow.frame.toFixed(0)} ms, first train ${slow.train.toFixed(0)} ms ` +
                `(here: ${fast.frame.toFixed(0)} ms, ${fast.train.toFixed(0)} ms)`);
  }

  const blank = (body) => `data:text/html,${encodeURIComponent(`<!DOCTYPE html><body style="margin:0;background:#000">${body}</body>`)}`;
  const canvas = '<canvas width=1920 height=1080 style="display:block"></canvas>';
  console.log(`the whole browser's CPU at 1920 x 1080 over ${seconds} s:`);
  for (const [name, url] of [
    ['the show, 60 frames a second', `${own.url}?seed=3`],
    ['the show, fps=30', `${own.url}?seed=3&fps=30`],
    ['a canvas, nothing else', blank(canvas)],
    ['a canvas and empty animation frames', blank(`${canvas}<script>const f = () => requestAnimationFrame(f); f();</script>`)],
  ])
    console.log(`  ${name}: ${(await cpuPerSecond(url)).toFixed(1)} %`);
}

const plain = await servePage();
const own = await startServer(join(repository, 'build/web/page'));
const browser = await launchChromium();
try {
  if (!shotsOnly) await measure();

  // Screenshots for docs/.
  const shots = [
    { file: 'web-1920x1080.png', query: '?seed=3&steps=3400', width: 1920, height: 1080 },
    { file: 'web-3840x2160.png', query: '?seed=8&train-type=0&steps=2100', width: 3840, height: 2160 },
    { file: 'web-overlay.png', query: '?seed=3&steps=2200', width: 1024, height: 768, overlay: true },
    { file: 'web-settings-en.png', query: '?seed=3&steps=2200', width: 1024, height: 768, panel: true },
    { file: 'web-settings-de.png', query: '?seed=3&steps=2200', width: 1024, height: 768, panel: true, locale: 'de-DE' },
    { file: 'web-phone-portrait.png', query: '?seed=3&steps=2300&pixel-size=3', width: 390, height: 844, scale: 3 },
    { file: 'web-phone-landscape.png', query: '?seed=3&steps=3300', width: 844, height: 390, scale: 3 },
  ];
  for (const { file, query, width, height, scale = 1, locale = 'en-US', overlay, panel } of shots) {
    const page = await openPage(browser, own.url, query, { width, height, scale, locale });
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    if (overlay || panel) await page.mouse.move(width / 2, height / 2);
    if (panel) await clickOverlayButton(page, 'settings-button');
    await page.waitForTimeout(500);
    const path = join(repository, 'docs', file);
    await page.screenshot({ path });
    console.log(`${path}: ${query}, canvas ${await page.evaluate(() => kestranoVexa.size().join(' x '))}`);
    await page.context().close();
  }
} finally {
  await browser.close();
  await plain.close();
  await own.stop();
}
