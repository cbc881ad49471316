// The page's front end: the browser's clock, its animation frames, the
// canvas and the address. The show itself runs in the module (PageShow.cpp);
// this script tells it the time and the page's size and copies what it drew
// onto the canvas.
'use strict';

(async () => {
  const canvas = document.getElementById('show');
  const context = canvas.getContext('2d', { alpha: false });
  const messageBox = document.getElementById('message');
  const german = (navigator.language || '').toLowerCase().startsWith('de');
  const messages = [];

  // Whatever the address or the module says is shown as text, never as markup.
  function showMessages() {
    messageBox.textContent = messages.join('\n');
    messageBox.hidden = messages.length === 0;
  }

  let kv;
  try {
    kv = await KestranoVexaModule();
  } catch (e) {
    messages.push((german ? 'Die Schau konnte nicht starten: ' : 'The show could not start: ') + e);
    showMessages();
    return;
  }
  const moduleReadyMs = performance.now();
  const text = (pointer) => kv.UTF8ToString(pointer);

  // --- Settings from the address, with the headless player's option names.
  // ?seed=N gives the player's run for that seed; ?steps=K runs K steps at
  // once and stays on that picture.
  const wholeNumber = (value, high) => (/^[0-9]{1,10}$/.test(value) && Number(value) <= high ? Number(value) : null);
  let stepsAtOnce = false;
  for (const [name, value] of new URLSearchParams(location.search)) {
    if (name === 'seed' || name === 'steps') {
      const high = name === 'seed' ? 4294967295 : 1000000;
      const number = wholeNumber(value, high);
      if (number === null) {
        const shown = value.length > 40 ? value.slice(0, 40) + '...' : value;
        messages.push(german ? `${name}: \u201E${shown}\u201C geht nicht (eine ganze Zahl von 0 bis ${high}); \u00FCbergangen.`
                             : `${name}: "${shown}" is not allowed (a whole number from 0 to ${high}); ignored.`);
      } else if (name === 'seed') {
        kv._kv_page_seed(number);
      } else {
        kv._kv_page_steps_at_once(number);
        stepsAtOnce = true;
      }
    } else if (kv.ccall('kv_page_setting', 'number', ['string', 'string', 'number'], [name, value, german ? 1 : 0]) !== 0) {
      messages.push(text(kv._kv_page_text()));
    }
  }
  showMessages();
  if (messages.length) setTimeout(() => { messageBox.hidden = true; }, 20000);

  const clock = () => performance.now();

  // --- The canvas holds the show's own pixels; the browser enlarges each to
  // factor x factor device pixels.
  let image = null;
  let updates = 0;
  let firstFrameMs = null;

  function fitToWindow() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.round(window.innerWidth * ratio), height = Math.round(window.innerHeight * ratio);
    const fresh = kv._kv_page_layout(width, height, clock()) === 1;
    if (fresh) {
      canvas.width = kv._kv_page_width();
      canvas.height = kv._kv_page_height();
      image = null;
      const notes = text(kv._kv_page_text()).trim();
      if (notes) console.info(notes);
      // A show started while the page is hidden waits for it to show.
      if (document.hidden) kv._kv_page_pause(clock());
    }
    const factor = kv._kv_page_factor();
    canvas.style.width = `${(canvas.width * factor) / ratio}px`;
    canvas.style.height = `${(canvas.height * factor) / ratio}px`;
    if (fresh) drawChanged();
  }

  // Copies what the module drew since the last time onto the canvas.
  function drawChanged() {
    if (!kv._kv_page_take_changed()) return;
    const width = canvas.width, height = canvas.height;
    const pointer = kv._kv_page_pixels();
    if (!image || image.data.buffer !== kv.HEAPU8.buffer || image.data.byteOffset !== pointer) {
      image = new ImageData(new Uint8ClampedArray(kv.HEAPU8.buffer, pointer, width * height * 4), width, height);
    }
    const left = kv._kv_page_changed(0), top = kv._kv_page_changed(1);
    context.putImageData(image, 0, 0, left, top, kv._kv_page_changed(2) - left, kv._kv_page_changed(3) - top);
    ++updates;
    if (firstFrameMs === null) firstFrameMs = performance.now();
  }

  // --- The loop: the module's frame driver says when to wake; each wake-up
  // is an animation frame, which runs the steps that are due and shows what
  // they drew. In a long pause the page sleeps until shortly before the
  // next step; a hidden page runs nothing.
  const framePeriod = 1000 / 60;
  let frameRequest = 0, timer = 0, layoutWanted = false, stopped = false;

  function schedule(wait) {
    if (stopped || document.hidden || frameRequest || timer) return;
    if (wait > 2 * framePeriod) {
      timer = setTimeout(() => {
        timer = 0;
        schedule(0);
      }, wait - framePeriod);
    } else {
      frameRequest = requestAnimationFrame(frame);
    }
  }

  function frame() {
    frameRequest = 0;
    if (stopped || document.hidden) return;
    if (layoutWanted) {
      layoutWanted = false;
      fitToWindow();
    }
    const wait = kv._kv_page_wake(clock());
    drawChanged();
    if (wait === -2) return;  // paused: the page is hidden
    if (wait < 0) {
      stopped = true;
      messages.push(text(kv._kv_page_text()));
      showMessages();
      return;
    }
    schedule(wait);
  }

  function wakeNow() {
    clearTimeout(timer);
    timer = 0;
    schedule(0);
  }

  window.addEventListener('resize', () => {
    if (stepsAtOnce) {
      fitToWindow();
      return;
    }
    layoutWanted = true;
    wakeNow();
  });

  document.addEventListener('visibilitychange', () => {
    if (stepsAtOnce) return;
    if (document.hidden) {
      kv._kv_page_pause(clock());
      cancelAnimationFrame(frameRequest);
      clearTimeout(timer);
      frameRequest = timer = 0;
    } else {
      kv._kv_page_resume(clock());
      wakeNow();
    }
  });

  // A click or a key asks for the full screen; Escape leaves it (the browser's own rule).
  function askFullScreen() {
    if (!document.fullscreenElement && document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(() => {});
  }
  document.addEventListener('click', askFullScreen);
  document.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape') askFullScreen();
  });

  // The page's state, for tests and the curious.
  window.kestranoVexa = {
    stepCount: () => kv._kv_page_step_count(),
    showSeconds: () => kv._kv_page_show_seconds(clock()),
    mode: () => text(kv._kv_page_mode()),
    updates: () => updates,
    moduleReadyMs: () => moduleReadyMs,
    firstFrameMs: () => firstFrameMs,
    size: () => [canvas.width, canvas.height, kv._kv_page_factor()],
  };

  fitToWindow();
  if (!stepsAtOnce) schedule(0);
  document.body.dataset.ready = '1';
})();
