// The page's side of the program: compiles the module once, runs it (and
// runs it again when asked), hands it the address's settings, keeps the keys
// that come before it waits for them, offers full screen with the whole
// keyboard and asks before the page is left mid-run. Appended to the
// module's loader (createLoncalc) after loncalc-screen.js (the drawing) and
// loncalc-keys.js (the keys).
(function () {
  'use strict';

  // The steps of the start, for the benchmark of the time to the first prompt.
  function markOnce(name) {
    if (!performance.getEntriesByName(name).length) performance.mark(name);
  }
  markOnce('loncalc-script');

  const settings = new URLSearchParams(window.location.search);
  const columns = settings.get('columns') === '40' ? 40 : 80;
  const no87 = settings.get('NO87');  // null: not set
  const no87CodePoints = no87 === null ? null : Array.from(no87, (c) => c.codePointAt(0));

  // --- the program's code, compiled once for every run ------------------------

  // The single-file page carries the module in the page (base64); the
  // published page fetches it, which a page opened from a file cannot do.
  class NeedsServer extends Error {}
  function compileProgram() {
    if (typeof window.loncalcWasm === 'string') {
      const text = atob(window.loncalcWasm);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      return WebAssembly.compile(bytes);
    }
    if (window.location.protocol === 'file:') return Promise.reject(new NeedsServer());
    // Started by loncalc-start.js, the page's first script.
    return window.loncalcCompiled || WebAssembly.compileStreaming(fetch('loncalc.wasm'));
  }
  const compiled = compileProgram();
  compiled.then(() => markOnce('loncalc-compiled'), () => {});

  // --- the runs -------------------------------------------------------------------

  let instance = null;  // the module of the run, once it runs
  let accepting = false;  // the run's program waits for keys: they go to it
  let pending = [];  // keys that came before it did, in order
  let keyWaiter = null;
  let wholeKeyboard = false;
  let screen;  // the screen's element: the page's state is on it
  let screenView;  // the drawing of the screen
  let keys;

  function setState(state, status) {
    screen.dataset.state = state;
    document.getElementById('status').textContent = status;
  }

  function sendPcKey(key) {
    instance.stringToUTF8(key.code, instance._loncalc_key_code_buffer(), 32);
    return instance._loncalc_key_event(key.character, key.shift ? 1 : 0, key.ctrl ? 1 : 0,
      key.alt ? 1 : 0) !== 0;
  }

  // Typed text is never lost without a sound: a character that code page 437
  // lacks is typed as its compatible form when that has one (NFKC: the
  // full-width digits of an input method are the digits), else it beeps, as
  // the PC beeps at a key it cannot take.
  function sendTyped(key) {
    if (sendPcKey(key)) return true;
    const compatible = String.fromCodePoint(key.character).normalize('NFKC');
    let sent = 0;
    let refused = compatible === String.fromCodePoint(key.character);
    if (!refused) {
      for (const character of compatible) {
        if (sendPcKey({ code: '', character: character.codePointAt(0) })) sent++;
        else refused = true;
      }
    }
    if (refused) screenView.bell();
    return sent > 0;
  }

  function sendKey(key) {
    return key.typed ? sendTyped(key) : sendPcKey(key);
  }

  function wake() {
    if (!keyWaiter) return;
    const resume = keyWaiter;
    keyWaiter = null;
    delete screen.dataset.waitingForKey;
    resume();
  }

  // A key for the program: true when it took it (the page then keeps the
  // browser from acting on it). Before the program waits for keys, every
  // key is kept for it.
  function takesKeys() {
    const state = screen.dataset.state;
    return state === 'running' || state === 'loading';
  }

  function deliver(key) {
    if (!takesKeys()) return false;
    if (!accepting) {
      pending.push(key);
      return true;
    }
    const taken = sendKey(key);
    if (taken) wake();
    return taken;
  }

  // After the first prompt (never competing with the start), the service
  // worker keeps the published files, so that the page runs offline from
  // then on, and the manifest lets the browser install it as an app. The
  // single-file page and a page opened as a file need neither (a file's
  // page cannot fetch a manifest).
  let offlineAsked = false;
  function keepForOffline() {
    if (offlineAsked || typeof window.loncalcWasm === 'string' || window.location.protocol === 'file:') return;
    offlineAsked = true;
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'loncalc.webmanifest';
    document.head.appendChild(manifest);
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('loncalc-sw.js').catch((e) => console.warn(`No offline use: ${e.message}`));
  }

  // What the program waits for: the line editor's line and cursor, or null.
  let entry = null;

  // The program waits for a key; the document shows it while it does.
  function keyArrived() {
    markOnce('loncalc-first-key-wait');
    keepForOffline();
    screenView.announceChanges(entry);
    keys.mirror(entry && entry.line, entry ? entry.cursor : 0);
    if (!accepting) {
      accepting = true;
      const early = pending;
      pending = [];
      if (early.filter(sendKey).length) return Promise.resolve();
    }
    screen.dataset.waitingForKey = 'yes';
    return new Promise((resolve) => { keyWaiter = resolve; });
  }

  function ended(code) {
    entry = null;
    const status = `The program has ended (exit code ${code}).`;
    screenView.announceChanges(null, status);
    keys.mirror(null, 0);
    screen.dataset.exitCode = code;
    setState('ended', status);
    // The module is done: nothing keeps it alive, so each run's memory goes.
    instance = null;
    accepting = false;
    pending = [];
    keyWaiter = null;
    // "Run again" takes a click, a tap, or a key pressed on it after Tab
    // reaches it: never the Enter that ended the run, its repeats or a
    // second Enter meant for the program.
    document.getElementById('again').hidden = false;
  }

  const page = {
    columns: () => columns,
    draw: (...frame) => screenView.draw(...frame),
    scrolled: (top, bottom) => screenView.scrolled(top, bottom),
    entry: (line, cursor) => { entry = line === null ? null : { line, cursor }; },
    bell: () => screenView.bell(),
    keyArrived, ended,
    stopped: () => new Promise(() => {}),  // the program's end: it never resumes
    no87Length: () => (no87CodePoints === null ? -1 : no87CodePoints.length),
    no87CodePoint: (i) => no87CodePoints[i],
  };

  function failed(what) {
    instance = null;
    setState('failed', `The program failed: ${what}`);
  }

  function run() {
    keyWaiter = null;
    accepting = false;
    screenView.newRun();
    delete screen.dataset.waitingForKey;
    delete screen.dataset.exitCode;
    document.getElementById('again').hidden = true;
    setState('running', '');
    instance = null;
    const module = {
      page,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => failed(what),
      // Every run instantiates the one compiled module.
      instantiateWasm(imports, receive) {
        compiled.then((program) => WebAssembly.instantiate(program, imports))
          .then((made) => receive(made), (e) => failed(e.message || String(e)));
        return {};
      },
    };
    module.onRuntimeInitialized = () => {
      instance = module;
      markOnce('loncalc-running');
    };
    window.createLoncalc(module).catch(() => {});
  }

  // Some keys (Ctrl+T, Ctrl+W, Ctrl+N) belong to the browser and never reach
  // a page; in full screen, where the browser lets it, the page asks for the
  // whole keyboard (Keyboard Lock) so that they reach the program too.
  async function askForWholeKeyboard() {
    try {
      await document.documentElement.requestFullscreen();
      if (navigator.keyboard && navigator.keyboard.lock) {
        await navigator.keyboard.lock();
        wholeKeyboard = true;
        screen.dataset.wholeKeyboard = 'yes';
      }
    } catch (e) {
      document.getElementById('status').textContent = `No full screen here: ${e.message}`;
    }
  }

  // --- the page ----------------------------------------------------------------------

  function listen() {
    keys = loncalcKeys({
      deliver, takesKeys, wholeKeyboard: () => wholeKeyboard,
      // F6: the way out of the screen for the keyboard, to the page's controls.
      leaveScreen() {
        const again = document.getElementById('again');
        (again.hidden ? document.getElementById('whole-keyboard') : again).focus();
      },
    });
    document.addEventListener('touchstart', () => {
      if (!document.body.classList.contains('touch')) {
        document.body.classList.add('touch');
        screenView.fit();
      }
    }, { passive: true });
    // The window's layout viewport, not the visual one: a pinch zoom leaves
    // the screen's size alone, so that it enlarges the text. The fit is
    // redone when the controls change size too (the status line, "Run
    // again", the PC keys wrapping), so that they stay inside the window.
    window.addEventListener('resize', screenView.fit);
    const relaid = new ResizeObserver(() => screenView.fit());
    for (const id of ['controls', 'touch-keys']) relaid.observe(document.getElementById(id));
    // Leaving the page mid-run would lose the entry: the browser asks first.
    window.addEventListener('beforeunload', (event) => {
      if (screen.dataset.state !== 'running') return;
      event.preventDefault();
      event.returnValue = '';
    });
    document.addEventListener('fullscreenchange', () => {
      if (document.fullscreenElement) return;
      wholeKeyboard = false;
      delete screen.dataset.wholeKeyboard;
    });
    document.getElementById('whole-keyboard').addEventListener('click', () => {
      keys.focusKeyboard();
      askForWholeKeyboard();
    });
    const again = document.getElementById('again');
    // A held key repeats: a repeat never presses the button.
    again.addEventListener('keydown', (event) => { if (event.repeat) event.preventDefault(); });
    again.addEventListener('click', () => {
      keys.focusKeyboard();
      run();
    });
  }

  window.addEventListener('DOMContentLoaded', () => {
    screen = document.getElementById('screen');
    screenView = loncalcScreen(markOnce);
    // The screen is sized on the page as first laid out, before its rows
    // are made: they are laid out once, when the program has drawn them.
    screenView.shapeScreen(columns, screenView.rows);
    screenView.measureFont();
    screenView.fit();
    screenView.buildScreen(columns, screenView.rows);
    listen();
    // The text box has the focus already where the engine gave it its
    // autofocus when it first laid the page out; elsewhere it takes it now.
    keys.focusKeyboard();
    // A font the system loads late changes the advance: measured again then.
    document.fonts.ready.then(() => {
      if (screenView.measureFont()) screenView.fit();
    });
    compiled.then(run, (e) => {
      if (e instanceof NeedsServer) {
        setState('needs-server', 'This page loads its program (loncalc.wasm) from a web server, ' +
          'which a page opened as a file cannot do: serve its folder (python3 -m http.server) ' +
          'and open http://127.0.0.1:8000/, or open loncalc-single.html, the page in one file.');
      } else {
        failed(e.message || String(e));
      }
    });
  });
})();
