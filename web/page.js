// The page's front end: the browser's clock, its animation frames, the
// canvas, the address, the settings panel and the small controls over the
// show. The show itself runs in the module (PageShow.cpp); this script
// tells it the time and the page's size and copies what it drew onto the
// canvas.
'use strict';

(async () => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('show');
  const context = canvas.getContext('2d', { alpha: false });
  const german = (navigator.language || '').toLowerCase().startsWith('de');
  const locale = german ? 'de-DE' : 'en-US';
  const number = (n) => n.toLocaleString(locale);

  // Every text of the page, in its two languages.
  const words = german ? {
    loading: 'Die Vorf\u00FChrung wird geladen \u2026',
    label: 'Kestrano Vexa: Modellbahnz\u00FCge in Pixelgrafik fahren \u00FCber den Bildschirm',
    fullScreen: 'Vollbild', settings: 'Einstellungen', about: '\u00DCber', close: 'Schlie\u00DFen', defaults: 'Standard',
    distance: 'Betrachtungsabstand', desk: 'Am Schreibtisch', room: 'Quer durch den Raum',
    fps: 'Bilder je Sekunde', fps60: '60', fps30: '30 (spart Strom)',
    settingsNote: 'Die Einstellungen bleiben in diesem Browser und stehen in der Adresse: als Link lassen sie sich weitergeben. ' +
                  'Der Betrachtungsabstand gilt f\u00FCr die automatische Pixelgr\u00F6\u00DFe.',
    aboutText: 'Ein Bildschirmschoner mit Modellbahn in Pixelgrafik: Schmalspurz\u00FCge fahren \u00FCber Schienen, die f\u00FCr sie ' +
               'gelegt werden, mit Beschreibung und Logo. Auch f\u00FCr Windows und f\u00FCr Linux (XScreenSaver).',
    aboutLink: 'Die Seite des Projekts',
    aboutKeys: 'Ein Klick oder eine Taste: Vollbild; Escape verl\u00E4sst es.',
    awake: 'Der Bildschirm bleibt an.', notAwake: (why) => `Der Browser h\u00E4lt den Bildschirm nicht an (${why}).`,
    more: (n) => `\u2026 und ${number(n)} weitere.`,
    notLoaded: (why) => `Die Vorf\u00FChrung konnte nicht geladen werden: kestrano-vexa.js oder kestrano-vexa.wasm fehlt oder ist besch\u00E4digt. (${why})`,
    stopped: (why) => `Die Vorf\u00FChrung ist stehen geblieben: ${why}`,
    fromFile: 'Als Datei ge\u00F6ffnet kann die Seite ihre Vorf\u00FChrung nicht laden: WebAssembly l\u00E4dt ein Browser nur von einem ' +
              'Webserver. Im Ordner dieser Seite \u201Epython3 serve.py\u201C starten und http://127.0.0.1:8080/ \u00F6ffnen ' +
              '(oder im Quellbaum \u201Ebash scripts/serve-web.sh\u201C).',
    notAllowed: (name, shown, form, fallback) => `${name}: \u201E${shown}\u201C geht nicht (${form}); ${fallback}.`,
    applies: (value) => (value === undefined ? 'es gilt der Standardwert' : `es gilt ${value}`),
    ignored: '\u00FCbergangen', wholeNumber: (high) => `eine ganze Zahl von 0 bis ${high}`, or: 'oder',
    tooLong: (name, n, most, fallback) => `${name}: der Wert hat ${number(n)} Zeichen (h\u00F6chstens ${most}); ${fallback}.`,
    nul: (name, shown, fallback) => `${name}: \u201E${shown}\u201C enth\u00E4lt ein NUL-Zeichen; ${fallback}.`,
    longName: (n) => `Ein Einstellungsname mit ${number(n)} Zeichen: \u00FCbergangen.`,
    unknown: (shown) => `Unbekannte Einstellung \u201E${shown}\u201C: \u00FCbergangen.`,
    progress: (done, all) => `${number(done)} von ${number(all)} Schritten \u2026`,
  } : {
    loading: 'Loading the show \u2026',
    label: 'Kestrano Vexa: pixel-art model trains drive across the screen',
    fullScreen: 'Full screen', settings: 'Settings', about: 'About', close: 'Close', defaults: 'Defaults',
    distance: 'Viewing distance', desk: 'At a desk', room: 'Across the room',
    fps: 'Frames per second', fps60: '60', fps30: '30 (saves power)',
    settingsNote: 'The settings stay in this browser and are in the address: share it as a link. ' +
                  'The viewing distance applies to the automatic pixel size.',
    aboutText: 'A pixel-art model-railway screen saver: narrow-gauge trains drive across the screen on tracks laid for ' +
               'them, with their description and a logo. Also for Windows and for Linux (XScreenSaver).',
    aboutLink: 'The project\u2019s page',
    aboutKeys: 'A click or a key: full screen; Escape leaves it.',
    awake: 'The screen stays on.', notAwake: (why) => `The browser does not keep the screen on (${why}).`,
    more: (n) => `\u2026 and ${number(n)} more.`,
    notLoaded: (why) => `The show could not be loaded: kestrano-vexa.js or kestrano-vexa.wasm is missing or damaged. (${why})`,
    stopped: (why) => `The show stopped: ${why}`,
    fromFile: 'Opened as a file, the page cannot load its show: a browser loads WebAssembly only from a web server. ' +
              'In this page\u2019s folder run "python3 serve.py" and open http://127.0.0.1:8080/ ' +
              '(or, in the source tree, "bash scripts/serve-web.sh").',
    notAllowed: (name, shown, form, fallback) => `${name}: "${shown}" is not allowed (${form}); ${fallback}.`,
    applies: (value) => (value === undefined ? 'the default applies' : `the default ${value} applies`),
    ignored: 'ignored', wholeNumber: (high) => `a whole number from 0 to ${high}`, or: 'or',
    tooLong: (name, n, most, fallback) => `${name}: the value has ${number(n)} characters (at most ${most}); ${fallback}.`,
    nul: (name, shown, fallback) => `${name}: "${shown}" holds a NUL character; ${fallback}.`,
    longName: (n) => `A setting's name of ${number(n)} characters: ignored.`,
    unknown: (shown) => `Unknown setting "${shown}": ignored.`,
    progress: (done, all) => `${number(done)} of ${number(all)} steps \u2026`,
  };

  document.documentElement.lang = german ? 'de' : 'en';
  $('loading').textContent = words.loading;
  canvas.setAttribute('aria-label', words.label);

  // --- Messages: whatever the address or the module says is shown as
  // text, never as markup, and never more than a few lines of it.
  const shownLines = 5;
  const messageBox = $('message');
  const messages = [];
  let messageTimer = 0;
  function say(...lines) {
    messages.push(...lines.filter((line) => line));
    const shown = messages.length > shownLines + 1 ? [...messages.slice(0, shownLines), words.more(messages.length - shownLines)]
                                                   : messages;
    messageBox.textContent = shown.join('\n');
    messageBox.hidden = messages.length === 0;
  }
  function fadeMessages(ms) {
    clearTimeout(messageTimer);
    if (messages.length) messageTimer = setTimeout(() => { messageBox.hidden = true; }, ms);
  }
  // Text from outside as a message shows it: at most 40 characters (never
  // half of one), a NUL as a visible sign.
  const echo = (text) => {
    const characters = Array.from(text);
    return characters.slice(0, 40).join('').replaceAll('\0', '\u2400') + (characters.length > 40 ? '...' : '');
  };

  if (location.protocol === 'file:') {
    $('title-card').querySelector('p').textContent = '';
    say(words.fromFile);
    return;
  }

  let kv;
  try {
    if (typeof KestranoVexaModule !== 'function') throw new Error('kestrano-vexa.js');
    kv = await KestranoVexaModule();
  } catch (e) {
    $('loading').textContent = '';
    say(words.notLoaded(String(e && e.message ? e.message : e)));
    return;
  }
  const moduleReadyMs = performance.now();
  const text = (pointer) => kv.UTF8ToString(pointer);
  // The module has stopped the show; its text says why.
  class ModuleStopped extends Error {}
  const failureText = (e) => (e instanceof ModuleStopped ? text(kv._kv_page_text())
                                                         : words.stopped(e && e.message ? `${e.name}: ${e.message}` : String(e)));
  kv._kv_page_language(german ? 1 : 0);

  // --- Settings: the settings table's (the module knows them), the page's
  // own two, ?seed=N (the player's run for that seed) and ?steps=K (K
  // steps, then still). They come from the address, else from what this
  // browser kept; the address shows them, so a setup can be shared.
  const pageSettings = {
    'viewing-distance': { values: ['desk', 'room'], default: 'desk' },
    fps: { values: ['60', '30'], default: '60' },
  };
  const storageKey = 'kestrano-vexa.settings';
  const longest = 64;  // as the module's kLongestName and kLongestValue
  const defaults = new Map(JSON.parse(text(kv._kv_page_settings_description())).map((s) => [s.name, s.default]));
  for (const [name, s] of Object.entries(pageSettings)) defaults.set(name, s.default);

  // Taken settings, by name; only these are kept and put in the address.
  const chosen = new Map();

  // Checks one setting and hands it to the module (the page's own stay
  // here); returns whether it was taken, having said why not.
  function takeSetting(name, value, quiet) {
    const problem = (line) => { if (!quiet) say(line); return false; };
    if (name.length > longest) return problem(words.longName(name.length));
    if (name.includes('\0')) return problem(words.unknown(echo(name)));
    const fallback = words.applies(defaults.get(name));
    if (value.length > longest) return problem(words.tooLong(name, value.length, longest, fallback));
    if (value.includes('\0')) return problem(words.nul(name, echo(value), fallback));
    const own = pageSettings[name];
    if (own) {
      if (own.values.includes(value)) return true;
      return problem(words.notAllowed(name, echo(value), own.values.join(` ${words.or} `), fallback));
    }
    const encoder = new TextEncoder();
    const nameBytes = encoder.encode(name), valueBytes = encoder.encode(value);
    const buffer = kv._kv_page_input(nameBytes.length + valueBytes.length);
    if (!buffer) throw new ModuleStopped();
    kv.HEAPU8.set(nameBytes, buffer);
    kv.HEAPU8.set(valueBytes, buffer + nameBytes.length);
    if (kv._kv_page_setting(nameBytes.length, valueBytes.length) === 0) return true;
    return problem(text(kv._kv_page_text()));
  }

  function applySettings(quiet) {
    for (const [name, value] of chosen) if (!pageSettings[name]) takeSetting(name, value, quiet);
    kv._kv_page_across_the_room(chosen.get('viewing-distance') === 'room' ? 1 : 0);
  }

  let seed = null, steps = null, settingsGiven = false;
  try {
    for (const [name, value] of new URLSearchParams(location.search)) {
      if (name === 'seed' || name === 'steps') {
        const high = name === 'seed' ? 4294967295 : 1000000;
        if (/^[0-9]{1,10}$/.test(value) && Number(value) <= high) {
          if (name === 'seed') seed = Number(value);
          else steps = Number(value);
        } else {
          say(words.notAllowed(name, echo(value), words.wholeNumber(high), words.ignored));
        }
      } else {
        settingsGiven = true;
        if (takeSetting(name, value, false)) chosen.set(name, value);
      }
    }
    // Without settings in the address, those this browser kept.
    if (!settingsGiven) {
      let stored = {};
      try {
        stored = JSON.parse(localStorage.getItem(storageKey) || '{}') || {};
      } catch {
        stored = {};
      }
      for (const [name, value] of Object.entries(stored))
        if (typeof value === 'string' && takeSetting(name, value, true)) chosen.set(name, value);
    }
  } catch (e) {
    $('loading').textContent = '';
    say(failureText(e));
    return;
  }
  fadeMessages(20000);
  if (seed !== null) kv._kv_page_seed(seed);
  if (steps !== null) kv._kv_page_steps_at_once(steps);
  kv._kv_page_across_the_room(chosen.get('viewing-distance') === 'room' ? 1 : 0);

  // The address shows the settings (seed and steps first), in the panel's order.
  function settingsInAddress() {
    const order = [...defaults.keys()];
    const query = new URLSearchParams();
    if (seed !== null) query.set('seed', seed);
    if (steps !== null) query.set('steps', steps);
    for (const name of order) if (chosen.has(name)) query.set(name, chosen.get(name));
    const search = query.toString();
    history.replaceState(history.state, '', search ? `?${search}` : location.pathname);
  }
  function keepSettings() {
    try {
      localStorage.setItem(storageKey, JSON.stringify(Object.fromEntries(chosen)));
    } catch {
      // No storage (a private window may refuse it): the address still holds them.
    }
    settingsInAddress();
  }
  if (!settingsGiven && chosen.size) settingsInAddress();

  const clock = () => performance.now();
  const calmQuery = matchMedia('(prefers-reduced-motion: reduce)');
  const simulated = () => steps !== null || calmQuery.matches;
  const framePeriod = 1000 / 60;
  const wantedPeriod = () => (chosen.get('fps') === '30' ? 1000 / 30 : 0);

  // --- The canvas holds the show's own pixels; the browser enlarges each to
  // factor x factor device pixels. A show kept from before a resize (it goes
  // on until its next dark pause, a still picture for good) is fitted into
  // the window.
  let image = null;
  let updates = 0;
  let firstFrameMs = null, layoutsSeen = 0, layoutWaits = false, stopped = false;
  const notesShown = new Set();

  function takeNewCanvas() {
    canvas.width = kv._kv_page_width();
    canvas.height = kv._kv_page_height();
    image = null;
    layoutsSeen = kv._kv_page_layouts();
    layoutWaits = false;
  }

  function placeCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const factor = kv._kv_page_factor();
    let width = (canvas.width * factor) / ratio, height = (canvas.height * factor) / ratio, left = 0, top = 0;
    if (layoutWaits) {
      const scale = Math.min(window.innerWidth / width, window.innerHeight / height);
      width *= scale;
      height *= scale;
      left = (window.innerWidth - width) / 2;
      top = (window.innerHeight - height) / 2;
    }
    Object.assign(canvas.style, { width: `${width}px`, height: `${height}px`, left: `${left}px`, top: `${top}px` });
  }

  function fitToWindow() {
    const ratio = window.devicePixelRatio || 1;
    const result = kv._kv_page_layout(Math.round(window.innerWidth * ratio), Math.round(window.innerHeight * ratio), clock());
    if (result < 0) return stoppedByModule();
    if (result === 1) takeNewCanvas();
    if (result === 2) layoutWaits = true;
    if (result === 0) layoutWaits = false;
    if (result > 0) {
      const notes = text(kv._kv_page_text()).split('\n').filter((note) => note && !notesShown.has(note));
      notes.forEach((note) => notesShown.add(note));
      if (notes.length) {
        say(...notes);
        fadeMessages(20000);
      }
    }
    placeCanvas();
    if (result === 1) drawChanged();
  }

  // Copies what the module drew since the last time onto the canvas.
  const plate = $('plate');
  function drawChanged() {
    if (kv._kv_page_layouts() !== layoutsSeen) {
      takeNewCanvas();
      placeCanvas();
    }
    if (!kv._kv_page_take_changed()) return;
    const width = canvas.width, height = canvas.height;
    const pointer = kv._kv_page_pixels();
    if (!image || image.data.buffer !== kv.HEAPU8.buffer || image.data.byteOffset !== pointer) {
      image = new ImageData(new Uint8ClampedArray(kv.HEAPU8.buffer, pointer, width * height * 4), width, height);
    }
    const left = kv._kv_page_changed(0), top = kv._kv_page_changed(1);
    context.putImageData(image, 0, 0, left, top, kv._kv_page_changed(2) - left, kv._kv_page_changed(3) - top);
    ++updates;
    if (firstFrameMs === null) {
      firstFrameMs = performance.now();
      $('title-card').hidden = true;
    }
    const plateText = text(kv._kv_page_plate_text());
    if (plate.textContent !== plateText) plate.textContent = plateText;
  }

  // --- The loop. A live show: the module's frame driver says when to wake;
  // each wake-up is an animation frame, which runs the steps that are due
  // and shows what they drew. In a long pause the page sleeps until shortly
  // before the next step; a hidden page runs nothing. A simulated run
  // (?steps=K, calm) goes in slices of about 10 ms an animation frame.
  let frameRequest = 0, timer = 0, earliestFrame = 0, stepsPerSlice = 2000, calmTimer = 0;
  const calmHoldMs = 20000;
  const progress = $('progress');

  function schedule(wait) {
    if (stopped || document.hidden || frameRequest || timer) return;
    wait = Math.max(wait, earliestFrame - clock());
    if (wait > 2 * framePeriod) {
      timer = setTimeout(() => {
        timer = 0;
        schedule(0);
      }, wait - framePeriod);
    } else {
      frameRequest = requestAnimationFrame(simulated() ? runSlice : runFrame);
    }
  }

  function frame() {
    frameRequest = 0;
    if (stopped || document.hidden) return;
    const now = clock();
    // A lower frame rate: an animation frame too early for it waits for the next.
    if (now < earliestFrame - 4) return schedule(0);
    // A frame more than a period late starts the count afresh.
    const period = wantedPeriod();
    if (period) earliestFrame = now - earliestFrame > period ? now + period : earliestFrame + period;
    if (layoutWanted) {
      layoutWanted = false;
      fitToWindow();
    }
    const wait = kv._kv_page_wake(clock());
    drawChanged();
    if (wait === -2) return;  // paused: the page is hidden
    if (wait < 0) return stoppedByModule();
    schedule(wait);
  }

  function slice() {
    frameRequest = 0;
    if (stopped || document.hidden) return;
    if (layoutWanted) {
      layoutWanted = false;
      fitToWindow();
    }
    const started = clock();
    const arrived = kv._kv_page_run(stepsPerSlice);
    const took = clock() - started;
    stepsPerSlice = Math.max(100, Math.min(200000, Math.round((stepsPerSlice * 10) / Math.max(took, 0.5))));
    if (arrived < 0) return stoppedByModule();
    if (steps !== null && arrived === 0) {
      progress.textContent = words.progress(kv._kv_page_step_count(), steps);
      progress.hidden = false;
    }
    if (arrived === 0) return schedule(0);
    progress.hidden = true;
    drawChanged();
    document.body.dataset.ready = '1';
    // Calm: this train stands for a while, then the next one.
    if (steps === null) {
      calmTimer = setTimeout(() => {
        calmTimer = 0;
        kv._kv_page_next_still();
        schedule(0);
      }, calmHoldMs);
    }
  }

  // The show has stopped for `why`.
  function stop(why) {
    stopped = true;
    cancelAnimationFrame(frameRequest);
    clearTimeout(timer);
    clearTimeout(calmTimer);
    frameRequest = timer = calmTimer = 0;
    progress.hidden = true;
    $('loading').textContent = '';
    // What stopped the show stays on the page.
    say(why);
    clearTimeout(messageTimer);
    messageBox.hidden = false;
    releaseWakeLock();
  }
  const stoppedByModule = () => stop(text(kv._kv_page_text()));

  // A failure inside the module (a trap, a full memory) stops the show and
  // says so, as the module's own failures do.
  function guarded(body) {
    return (...args) => {
      try {
        return body(...args);
      } catch (e) {
        stop(failureText(e));
      }
    };
  }
  const runFrame = guarded(frame), runSlice = guarded(slice);

  function wakeNow() {
    clearTimeout(timer);
    timer = 0;
    schedule(0);
  }

  let layoutWanted = false;
  window.addEventListener('resize', guarded(() => {
    // K steps stay what they are, fitted into the window; a calm show
    // makes its next still at once, at the new size.
    if (steps !== null) return fitToWindow();
    layoutWanted = true;
    clearTimeout(calmTimer);
    calmTimer = 0;
    wakeNow();
  }));

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      kv._kv_page_pause(clock());
      cancelAnimationFrame(frameRequest);
      clearTimeout(timer);
      frameRequest = timer = 0;
    } else {
      kv._kv_page_resume(clock());
      keepAwake();
      if (!calmTimer) wakeNow();
    }
  });

  // Starts the show afresh with the chosen settings (the settings panel,
  // reduced motion switched on or off).
  const restart = guarded(() => {
    cancelAnimationFrame(frameRequest);
    clearTimeout(timer);
    clearTimeout(calmTimer);
    frameRequest = timer = calmTimer = 0;
    earliestFrame = 0;
    stopped = false;
    kv._kv_page_reset();
    applySettings(true);
    kv._kv_page_calm(calmQuery.matches ? 1 : 0);
    layoutWanted = false;
    document.body.dataset.ready = simulated() ? '0' : '1';
    fitToWindow();
    keepAwake();
    schedule(0);
  });
  calmQuery.addEventListener('change', restart);

  // --- The screen stays on while the show runs (Screen Wake Lock); the
  // browser lets the lock go when the page is hidden, so it is asked for
  // again each time the page shows.
  let wakeLock = null, wakeLockAsked = false, awakeState = words.awake;
  async function keepAwake() {
    if (wakeLock || wakeLockAsked || stopped || document.hidden) return;
    if (!navigator.wakeLock) {
      awakeState = words.notAwake(window.isSecureContext ? 'Screen Wake Lock' : 'http://');
      return;
    }
    wakeLockAsked = true;
    try {
      const lock = await navigator.wakeLock.request('screen');
      lock.addEventListener('release', () => {
        if (wakeLock === lock) wakeLock = null;
      });
      wakeLock = lock;
      awakeState = words.awake;
      if (document.hidden) releaseWakeLock();
    } catch (e) {
      awakeState = words.notAwake(e && e.name ? e.name : String(e));
    } finally {
      wakeLockAsked = false;
    }
  }
  function releaseWakeLock() {
    const lock = wakeLock;
    wakeLock = null;
    if (lock) lock.release().catch(() => {});
  }

  // --- Full screen: the overlay's button, a click on the show or a key
  // (Escape leaves it: the browser's own rule).
  function askFullScreen() {
    if (!document.fullscreenElement && document.documentElement.requestFullscreen)
      document.documentElement.requestFullscreen().catch(() => {});
  }
  function toggleFullScreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else askFullScreen();
  }
  const overlay = $('overlay');
  const dialogOpen = () => document.querySelector('dialog[open]') !== null;
  canvas.addEventListener('click', askFullScreen);
  document.addEventListener('keydown', (event) => {
    if (dialogOpen() || overlay.contains(event.target)) return;
    if (event.key === 'Tab') return showOverlay();
    if (['Escape', 'Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock'].includes(event.key)) return;
    askFullScreen();
  });

  // --- The overlay: shown on a move of the pointer or a touch, gone a few
  // seconds later with the cursor.
  const overlayMs = 3000;
  let overlayTimer = 0;
  function showOverlay() {
    overlay.classList.add('shown');
    document.body.classList.remove('idle');
    clearTimeout(overlayTimer);
    overlayTimer = setTimeout(hideOverlay, overlayMs);
  }
  function hideOverlay() {
    if (overlay.matches(':hover') || overlay.contains(document.activeElement) || dialogOpen()) {
      overlayTimer = setTimeout(hideOverlay, overlayMs);
      return;
    }
    overlay.classList.remove('shown');
    document.body.classList.add('idle');
  }
  document.addEventListener('pointermove', showOverlay);
  document.addEventListener('pointerdown', showOverlay);
  $('full-screen-button').textContent = words.fullScreen;
  $('full-screen-button').addEventListener('click', toggleFullScreen);

  // --- The settings panel, built from the module's description of the
  // settings table and the page's own two.
  const panel = $('settings'), form = $('settings-form');
  $('settings-button').textContent = $('settings-title').textContent = words.settings;
  $('settings-note').textContent = words.settingsNote;
  $('settings-defaults').textContent = words.defaults;
  $('settings-close').textContent = $('about-close').textContent = words.close;

  function settingChanged(name, value) {
    if (value === defaults.get(name)) chosen.delete(name);
    else chosen.set(name, value);
    keepSettings();
    restart();
    const output = form.querySelector(`output[data-for="${name}"]`);
    if (output) output.textContent = value;
  }

  function fillPanel() {
    const described = JSON.parse(text(kv._kv_page_settings_description()));
    const current = (name) => chosen.get(name) ?? defaults.get(name);
    described.push(
      { name: 'viewing-distance', kind: 'choice', label: words.distance, value: current('viewing-distance'),
        choices: [{ value: 'desk', label: words.desk }, { value: 'room', label: words.room }] },
      { name: 'fps', kind: 'choice', label: words.fps, value: current('fps'),
        choices: [{ value: '60', label: words.fps60 }, { value: '30', label: words.fps30 }] });
    form.replaceChildren();
    for (const setting of described) {
      const id = `setting-${setting.name}`;
      const label = document.createElement('label');
      label.htmlFor = id;
      label.textContent = setting.label;
      let control;
      if (setting.kind === 'check') {
        control = document.createElement('input');
        control.type = 'checkbox';
        control.checked = setting.value === '1';
        control.addEventListener('change', () => settingChanged(setting.name, control.checked ? '1' : '0'));
      } else if (setting.kind === 'range') {
        const input = document.createElement('input');
        Object.assign(input, { type: 'range', id, name: setting.name, min: setting.low, max: setting.high, step: 1 });
        input.value = setting.value;
        const output = document.createElement('output');
        output.dataset.for = setting.name;
        output.textContent = setting.value;
        input.addEventListener('input', () => { output.textContent = input.value; });
        input.addEventListener('change', () => settingChanged(setting.name, input.value));
        control = document.createElement('span');
        control.className = 'range';
        const low = document.createElement('span'), high = document.createElement('span');
        low.textContent = setting.lowLabel;
        high.textContent = setting.highLabel;
        control.append(low, input, high, output);
      } else {
        control = document.createElement('select');
        for (const choice of setting.choices) control.add(new Option(choice.label, choice.value));
        control.value = setting.value;
        control.addEventListener('change', () => settingChanged(setting.name, control.value));
      }
      if (control.tagName !== 'SPAN') Object.assign(control, { id, name: setting.name });
      form.append(label, control);
    }
  }
  $('settings-button').addEventListener('click', () => {
    fillPanel();
    panel.showModal();
  });
  $('settings-close').addEventListener('click', () => panel.close());
  $('settings-defaults').addEventListener('click', () => {
    chosen.clear();
    keepSettings();
    restart();
    fillPanel();
  });

  // --- About.
  const about = $('about');
  $('about-button').textContent = words.about;
  $('about-text').textContent = words.aboutText;
  const link = $('about-link');
  link.href = text(kv._kv_page_project_address());
  link.textContent = words.aboutLink;
  $('about-keys').textContent = words.aboutKeys;
  $('about-button').addEventListener('click', () => {
    $('about-awake').textContent = awakeState;
    about.showModal();
  });
  $('about-close').addEventListener('click', () => about.close());
  for (const dialog of [panel, about]) dialog.addEventListener('close', showOverlay);

  // The page's state, for tests and the curious.
  window.kestranoVexa = {
    stepCount: () => kv._kv_page_step_count(),
    showSeconds: () => kv._kv_page_show_seconds(clock()),
    mode: () => text(kv._kv_page_mode()),
    updates: () => updates,
    moduleReadyMs: () => moduleReadyMs,
    firstFrameMs: () => firstFrameMs,
    size: () => [canvas.width, canvas.height, kv._kv_page_factor()],
    layouts: () => kv._kv_page_layouts(),
    wakeLocked: () => wakeLock !== null,
  };

  guarded(() => {
    kv._kv_page_calm(calmQuery.matches ? 1 : 0);
    fitToWindow();
    keepAwake();
    schedule(0);
    if (!simulated()) document.body.dataset.ready = '1';
  })();

  // After the first visit the page starts with no network (sw.js).
  if (navigator.serviceWorker && window.isSecureContext) navigator.serviceWorker.register('sw.js').catch(() => {});
})();
