// The page as something left running on a spare screen: it keeps the
// screen awake, shows its controls on a move and hides them and the cursor
// again, installs and starts with no network, stays calm for visitors who
// asked for reduced motion, shows a title card while it loads and a text
// without JavaScript, and tells screen readers what it shows.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { servePage, launchChromium, openPage, differingPixels, addVisibilityOverride, repository } from './harness.mjs';

const player = process.env.KV_PLAYER || join(repository, 'build/native/bin/kestrano-play');

let server, browser, folder;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'kv-ambient-'));
  server = await servePage(folder);
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  await server?.close();
  rmSync(folder, { recursive: true, force: true });
});

// Stands in for Screen Wake Lock (headless Chromium decides by itself):
// counts the requests, and releases every lock as a browser does when the
// page is hidden (__releaseWakeLocks).
function fakeWakeLock() {
  const requests = [], locks = [];
  window.__wakeLockRequests = requests;
  window.__releaseWakeLocks = () => locks.splice(0).forEach((lock) => lock.release());
  Object.defineProperty(navigator, 'wakeLock', {
    configurable: true,
    value: {
      request: async (type) => {
        requests.push(type);
        const lock = new EventTarget();
        lock.type = type;
        lock.released = false;
        lock.release = async () => {
          if (lock.released) return;
          lock.released = true;
          lock.dispatchEvent(new Event('release'));
        };
        locks.push(lock);
        return lock;
      },
    },
  });
}

// Pages in parallel; the one timed check (the controls fade) allows for a
// loaded machine: timers come late, never early.
describe('the page on a spare screen', { concurrency: 4 }, () => {
  test('the screen is kept awake while the show runs, and again after the page was hidden', async () => {
    const page = await openPage(browser, server.url, '', { width: 640, height: 480, init: fakeWakeLock });
    await page.waitForFunction(() => __wakeLockRequests.length === 1 && kestranoVexa.wakeLocked());
    assert.deepEqual(await page.evaluate(() => __wakeLockRequests), ['screen']);
    await addVisibilityOverride(page);
    await page.evaluate(() => {
      setPageHidden(true);
      __releaseWakeLocks();
    });
    assert.equal(await page.evaluate(() => kestranoVexa.wakeLocked()), false);
    await page.evaluate(() => setPageHidden(false));
    await page.waitForFunction(() => __wakeLockRequests.length === 2 && kestranoVexa.wakeLocked());
    await page.context().close();
  });

  test('a move of the pointer shows the controls and the cursor; a few seconds later both are gone', async () => {
    const page = await openPage(browser, server.url, '', { width: 640, height: 480 });
    const look = () => page.evaluate(() => ({
      controls: getComputedStyle(document.getElementById('overlay')).visibility,
      cursor: getComputedStyle(document.getElementById('show')).cursor,
    }));
    assert.deepEqual(await look(), { controls: 'hidden', cursor: 'none' });
    await page.mouse.move(200, 200);
    await page.mouse.move(220, 210);
    assert.deepEqual(await look(), { controls: 'visible', cursor: 'auto' });
    // Timers come late, never early: a second on, they are still there.
    await page.waitForTimeout(1000);
    assert.deepEqual(await look(), { controls: 'visible', cursor: 'auto' });
    await page.waitForFunction(() => getComputedStyle(document.getElementById('overlay')).visibility === 'hidden',
                               null, { timeout: 8000 });
    assert.deepEqual(await look(), { controls: 'hidden', cursor: 'none' });
    // A touch shows them too.
    await page.dispatchEvent('#show', 'pointerdown', { pointerType: 'touch' });
    assert.equal((await look()).controls, 'visible');
    await page.context().close();
  });

  // What the settings panel offers is the settings table's, in each language.
  test('the settings panel offers the player\'s settings that a page can use, in German and in English', async () => {
    const help = (await promisify(execFile)(player, ['--help'])).stdout;
    const options = [...help.matchAll(/^  --([a-z0-9-]+) /gm)].map((m) => m[1]);
    const offered = options.slice(options.indexOf('linara'))
      .filter((name) => !['clear-screen', 'monitor-mode', 'fade-in'].includes(name))
      .concat(['viewing-distance', 'fps']);
    const panels = {};
    for (const locale of ['en-US', 'de-DE']) {
      const page = await openPage(browser, server.url, '', { width: 1024, height: 768, locale });
      await page.mouse.move(500, 400);
      await page.click('#settings-button');
      panels[locale] = await page.evaluate(() => [...document.querySelectorAll('#settings-form [name]')].map((control) =>
        [control.name, document.querySelector(`label[for="${control.id}"]`)?.textContent]));
      await page.context().close();
    }
    assert.deepEqual(panels['en-US'].map(([name]) => name), offered);
    assert.deepEqual(panels['de-DE'].map(([name]) => name), offered);
    const german = Object.fromEntries(panels['de-DE']);
    assert.equal(german['pixel-size'], 'Pixelgr\u00F6\u00DFe');
    assert.equal(german['viewing-distance'], 'Betrachtungsabstand');
    const english = Object.fromEntries(panels['en-US']);
    for (const [name, label] of panels['de-DE']) assert.ok(label && label !== english[name], `${name}: ${label}`);
  });

  test('the manifest makes the page installable, with icons and in full screen', async () => {
    const page = await openPage(browser, server.url, '', { width: 640, height: 480 });
    const cdp = await page.context().newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    const parsed = JSON.parse(manifest.data);
    assert.equal(parsed.display, 'fullscreen');
    // The test's browser context is a private one, which no page installs
    // from: that is the one error the check may give.
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
    // Every icon is a PNG of its stated size.
    for (const icon of parsed.icons) {
      const size = await page.evaluate(async (src) => {
        const picture = await createImageBitmap(await (await fetch(src)).blob());
        return `${picture.width}x${picture.height}`;
      }, icon.src);
      assert.equal(size, icon.sizes, icon.src);
    }
    assert.equal(await page.evaluate(async () => (await fetch(document.querySelector('link[rel=icon]').href)).status), 200);
    await page.context().close();
  });

  test('after the first visit the page starts with no network', async () => {
    const page = await openPage(browser, server.url, '?seed=3', { width: 640, height: 480 });
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    await page.context().setOffline(true);
    const response = await page.goto(`${server.url}?seed=5&linara=0`);
    assert.equal(response.fromServiceWorker(), true, 'the page came from the network');
    await page.waitForFunction(() => document.body.dataset.ready === '1' && kestranoVexa.stepCount() > 0);
    assert.equal(await page.locator('#message').isVisible(), false);
    await page.context().close();
  });

  test('with reduced motion the page shows each train standing halfway across, the player\'s picture', async () => {
    const page = await openPage(browser, server.url, '?seed=22&train-type=0', { width: 1024, height: 768,
                                                                               options: { reducedMotion: 'reduce' } });
    const still = await page.evaluate(() => ({ steps: kestranoVexa.stepCount(), mode: kestranoVexa.mode(),
                                               updates: kestranoVexa.updates() }));
    assert.equal(still.mode, 'TrainRun');
    await promisify(execFile)(player, ['--seed', '22', '--train-type', '0', '--size', '1024x768', '--ticks', String(still.steps),
                          '--frames', String(still.steps), '--out', join(folder, 'calm')]);
    const same = await differingPixels(page, `/expected/calm/frame-${still.steps}.png`);
    assert.equal(same.count, 0, `${same.count} pixels differ from the player's frame ${still.steps}, the first at ${same.first}`);
    // The train halfway: one end of it (its front) at the show's middle
    // column, in the rows above the track (the fullest row).
    const ends = await page.evaluate(() => {
      const canvas = document.getElementById('show');
      const { data, width, height } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      const lit = (x, y) => data[(y * width + x) * 4] + data[(y * width + x) * 4 + 1] + data[(y * width + x) * 4 + 2] > 0;
      let track = 0, fullest = 0;
      for (let y = 0; y < height; ++y) {
        let count = 0;
        for (let x = 0; x < width; ++x) count += lit(x, y);
        if (count > fullest) [track, fullest] = [y, count];
      }
      let left = width, right = -1;
      for (let y = track - 60; y < track - 3; ++y)
        for (let x = 0; x < width; ++x)
          if (lit(x, y)) [left, right] = [Math.min(left, x), Math.max(right, x)];
      return { left, right, middle: width / 2 };
    });
    assert.ok(Math.abs(ends.left - ends.middle) <= 1 || Math.abs(ends.right + 1 - ends.middle) <= 1,
              `the train reaches from column ${ends.left} to ${ends.right}, not to the middle ${ends.middle}`);
    // And it stands.
    await page.waitForTimeout(1500);
    assert.deepEqual(await page.evaluate(() => [kestranoVexa.stepCount(), kestranoVexa.updates()]), [still.steps, still.updates]);
    await page.context().close();
  });

  test('screen readers hear what the plate says; the show is a labelled picture', async () => {
    // Read off the plate of this frame: Linara LTS, article 4717.
    const page = await openPage(browser, server.url, '?seed=22&steps=2000&train-type=0', { width: 1024, height: 768 });
    assert.equal(await page.locator('#plate').textContent(),
                 'Linara LTS. Linara Schmalspur, Stadtbahn-Triebwagen. H0m 1:87, Art.-Nr. 4717');
    assert.equal(await page.locator('#plate').getAttribute('aria-live'), 'polite');
    const canvas = page.locator('#show');
    assert.equal(await canvas.getAttribute('role'), 'img');
    assert.match(await canvas.getAttribute('aria-label'), /Kestrano Vexa: .*trains/);
    await page.context().close();
  });

  test('while the module loads the page shows its title card, then the show', async () => {
    let release;
    const held = new Promise((done) => { release = done; });
    const page = await openPage(browser, server.url, '', {
      width: 800, height: 600, ready: false, locale: 'de-DE',
      route: (p) => p.route('**/kestrano-vexa.wasm', async (route) => { await held; await route.continue(); }),
    });
    await page.waitForFunction(() => {
      const logo = document.querySelector('#title-card img');
      return logo.complete && logo.naturalWidth > 0 && document.getElementById('loading').textContent !== '';
    });
    const card = await page.evaluate(() => ({
      shown: !document.getElementById('title-card').hidden,
      logo: document.querySelector('#title-card img').naturalWidth,
      text: document.getElementById('loading').textContent,
    }));
    assert.deepEqual(card, { shown: true, logo: 186, text: 'Die Vorf\u00FChrung wird geladen \u2026' });
    release();
    await page.waitForFunction(() => document.body.dataset.ready === '1');
    assert.equal(await page.locator('#title-card').isVisible(), false);
    await page.context().close();
  });

  test('without JavaScript the page says what it needs', async () => {
    const page = await openPage(browser, server.url, '', { width: 800, height: 600, ready: false,
                                                          options: { javaScriptEnabled: false } });
    const text = page.locator('noscript p');
    assert.equal(await text.isVisible(), true);
    assert.match(await text.innerText(), /Kestrano Vexa needs JavaScript.*\n.*Kestrano Vexa braucht JavaScript/s);
    await page.context().close();
  });
});
