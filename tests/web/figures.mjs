// Figures of the page for the notes (not a test): transferred size, time
// from load to the first frame, the renderer's CPU per second of show at
// 1920x1080, and the screenshots in docs/.
//   node tests/web/figures.mjs [SECONDS]      (default 30; build the page first)
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { servePage, launchChromium, openPage, pageFolder, repository } from './harness.mjs';

const seconds = Number(process.argv[2] || 30);

let total = 0;
for (const name of readdirSync(pageFolder).sort()) {
  const bytes = readFileSync(join(pageFolder, name));
  const packed = gzipSync(bytes, { level: 6 }).length;
  total += packed;
  console.log(`${name}: ${bytes.length} bytes, ${packed} gzip`);
}
console.log(`transferred (gzip -6): ${total} bytes`);

const server = await servePage();
const browser = await launchChromium();
try {
  const firsts = [];
  for (let i = 0; i < 3; ++i) {
    const page = await openPage(browser, server.url, '?seed=3', { width: 1920, height: 1080 });
    await page.waitForFunction(() => kestranoVexa.firstFrameMs() !== null);
    firsts.push(await page.evaluate(() => kestranoVexa.firstFrameMs()));
    await page.context().close();
  }
  console.log(`load to first frame: ${firsts.map((ms) => ms.toFixed(0)).join(', ')} ms`);

  const page = await openPage(browser, server.url, '?seed=3', { width: 1920, height: 1080 });
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const metric = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  const before = await metric(), showBefore = await page.evaluate(() => kestranoVexa.showSeconds());
  await page.waitForTimeout(seconds * 1000);
  const after = await metric(), showAfter = await page.evaluate(() => kestranoVexa.showSeconds());
  const show = showAfter - showBefore;
  console.log(`renderer at 1920x1080 over ${show.toFixed(1)} s of show: ` +
              `process CPU ${((100 * (after.ProcessTime - before.ProcessTime)) / show).toFixed(1)} %, ` +
              `main thread ${((100 * (after.ThreadTime - before.ThreadTime)) / show).toFixed(1)} %, ` +
              `script ${((100 * (after.ScriptDuration - before.ScriptDuration)) / show).toFixed(1)} %`);
  await page.context().close();

  for (const [width, height, query] of [[1920, 1080, '?seed=3&steps=3400'], [3840, 2160, '?seed=8&train-type=0&steps=2100']]) {
    const shot = await openPage(browser, server.url, query, { width, height });
    const path = join(repository, `docs/web-${width}x${height}.png`);
    await shot.screenshot({ path });
    console.log(`${path}: ${query}, canvas ${await shot.evaluate(() => kestranoVexa.size().join(' x '))}`);
    await shot.context().close();
  }
} finally {
  await browser.close();
  await server.close();
}
