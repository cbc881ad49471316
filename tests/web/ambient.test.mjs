// The page as something left running on a spare screen: it keeps the
// screen awake, shows its controls on a move and hides them and the cursor
// again, offers the settings table's settings, installs and starts with no
// network, stays calm for visitors who asked for reduced motion, shows a
// title card while it loads and a text without JavaScript, tells screen
// readers what it shows, starts its first train soon, runs at the speed
// set, fills the window and goes on when it turns, and goes full screen.
import { describe, test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { servePage, launchChromium, openPage, differingPixels, addVisibilityOverride, clickOverlayButton,
         repository } from './harness.mjs';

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

// Pages in parallel; the timed checks (the controls fade, the first dark
// pause, a resize within a dark pause) allow for a loaded machine.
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
      await clickOverlayButton(page, 'settings-button');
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

  test('on a page\'s first start the first tracks come after a short dark pause', async () => {
    // Ten seconds of darkness between trains; the page was dark while it loaded.
    const page = await openPage(browser, server.url, '?pause-darkness=10', { width: 640, height: 480 });
    const dark = await page.evaluate(() => new Promise((done) => {
      const look = () => (kestranoVexa.mode() === 'TracksIn' ? done(performance.now() - kestranoVexa.firstFrameMs())
                                                            : requestAnimationFrame(look));
      look();
    }));
    assert.ok(dark < 5000, `the first tracks came ${dark.toFixed(0)} ms after the first frame`);
    await page.context().close();
  });

  test('the speed setting sets the steps per second of show time', async () => {
    // A track or train step every 5 ms (the default: 3 ms); a wake-up runs
    // at most 64 steps, 320 ms of them, enough for a loaded machine.
    const page = await openPage(browser, server.url, '?seed=3&speed-train-move=2', { width: 640, height: 480 });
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
    assert.ok(Math.abs(rate - 200) <= 4, `${rate.toFixed(1)} steps a second of show, not 200`);
    await page.context().close();
  });

  test('the show fills the window in device pixels, stays crisp, and a resize in a dark pause lays it out at once', async () => {
    // 1280 x 720 CSS pixels at 2 device pixels each: 1440 device rows, so each
    // show pixel is a 2 x 2 block, as on a 2560 x 1440 monitor. The seeded
    // show's first dark pause lasts its whole 10 seconds.
    const page = await openPage(browser, server.url, '?seed=3&pause-darkness=10', { width: 1280, height: 720, scale: 2 });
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
    // A step every 5 ms: the train runs for several seconds, time enough
    // to turn the phone on a loaded machine.
    const page = await openPage(browser, server.url, '?speed-train-move=2&pause-darkness=0',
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
    { what: 'the overlay\'s button', ask: (page) => clickOverlayButton(page, 'full-screen-button') },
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
});
