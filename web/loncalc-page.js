// The page's side of the program: draws the PC's text page into the
// document as large as the window lets it, turns the browser's key events,
// typed text and pastes into the program's keys, tells screen readers what
// the program writes, sounds the bell, hands over the address's settings and
// offers another run when the program has ended. Appended to the module's
// loader (createLoncalc).
(function () {
  'use strict';

  // The steps of the start, for the benchmark of the time to the first prompt.
  function markOnce(name) {
    if (!performance.getEntriesByName(name).length) performance.mark(name);
  }
  markOnce('loncalc-script');
  const SHAPES = ['hidden', 'underline', 'block'];
  const ROWS = 25;

  const settings = new URLSearchParams(window.location.search);
  const columns = settings.get('columns') === '40' ? 40 : 80;
  const no87 = settings.get('NO87');  // null: not set
  const no87CodePoints = no87 === null ? null : Array.from(no87, (c) => c.codePointAt(0));

  // --- the program's code, compiled once for every run ------------------------

  // The single-file page carries the module in the page (base64); the
  // three-file page fetches it, which a page opened from a file cannot do.
  class NeedsServer extends Error {}
  function compileProgram() {
    if (typeof window.loncalcWasm === 'string') {
      const text = atob(window.loncalcWasm);
      const bytes = new Uint8Array(text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
      return WebAssembly.compile(bytes);
    }
    if (window.location.protocol === 'file:') return Promise.reject(new NeedsServer());
    return WebAssembly.compileStreaming(fetch('loncalc.wasm'));
  }
  const compiled = compileProgram();
  compiled.then(() => performance.mark('loncalc-compiled'), () => {});

  // --- the screen ---------------------------------------------------------------

  let screenBox, screen, cursor, keyboard, said;
  // Per row: its element, each cell as drawn (code point << 8 | attribute),
  // its attributes and glyphs, and the text last told to screen readers.
  let rows = [];
  let audio = null;
  let bells = 0;
  let fontAdvance = 0.6;  // the font's advance per em, measured

  function buildScreen(width, height) {
    screen.textContent = '';
    screen.dataset.width = width;
    screen.dataset.height = height;
    screen.classList.toggle('wide', width === 40);
    rows = [];
    for (let r = 0; r < height; r++) {
      const element = document.createElement('div');
      element.className = 'row f7 b0';
      element.dataset.row = r + 1;
      element.textContent = ' '.repeat(width);
      element.dataset.attributes = '07'.repeat(width);
      screen.appendChild(element);
      rows.push({
        element, cells: new Uint32Array(width).fill((0x20 << 8) | 7),
        attributes: new Array(width).fill(7), glyphs: new Array(width).fill(' '), said: '',
      });
    }
    cursor = document.createElement('div');
    cursor.id = 'cursor';
    cursor.className = 'hidden';
    screen.appendChild(cursor);
    screen.dataset.cursorShape = 'hidden';
  }

  function hex2(n) {
    return n.toString(16).toUpperCase().padStart(2, '0');
  }

  function lookOf(attribute) {
    // Bit 7 is blink: the background then has only the 8 dark colours.
    return `f${attribute & 15} b${(attribute >> 4) & 7}` + (attribute & 0x80 ? ' blink' : '');
  }

  // A row as runs of cells that look alike, so that a screen reader meets
  // lines, not letters: a blank shows only its background, so it joins the
  // run beside it when the backgrounds agree.
  function runsOf(line) {
    const runs = [];
    let run = null;
    line.glyphs.forEach((glyph, c) => {
      const attribute = line.attributes[c];
      const background = (attribute >> 4) & 7;
      const blank = glyph === ' ' || glyph === '\u00A0';
      const look = blank ? null : lookOf(attribute);
      if (run && run.background === background && (blank || run.look === null || run.look === look)) {
        run.text += glyph;
        if (!blank) run.look = look;
      } else {
        run = { background, look, text: glyph };
        runs.push(run);
      }
    });
    return runs;
  }

  function renderRow(line) {
    const runs = runsOf(line);
    const lookOfRun = (run) => run.look || `f7 b${run.background}`;
    if (runs.length === 1) {
      line.element.className = `row ${lookOfRun(runs[0])}`;
      line.element.textContent = runs[0].text;
    } else {
      line.element.className = 'row';
      line.element.replaceChildren(...runs.map((run) => {
        const span = document.createElement('span');
        span.className = lookOfRun(run);
        span.textContent = run.text;
        return span;
      }));
    }
    line.element.dataset.attributes = line.attributes.map(hex2).join('');
  }

  // The cells (code point << 8 | attribute, row by row) and the cursor.
  function draw(cells, width, height, row, column, shape) {
    if (rows.length !== height || rows[0].glyphs.length !== width) buildScreen(width, height);
    for (let r = 0; r < height; r++) {
      const line = rows[r];
      let changed = false;
      for (let c = 0; c < width; c++) {
        const v = cells[r * width + c];
        if (line.cells[c] === v) continue;
        changed = true;
        line.cells[c] = v;
        line.attributes[c] = v & 0xFF;
        line.glyphs[c] = String.fromCodePoint(v >>> 8);
      }
      if (changed) renderRow(line);
    }
    drawCursor(row, column, SHAPES[shape] || 'hidden');
    markOnce('loncalc-first-draw');
    // Each frame is announced, so that a reader of the page can follow it.
    screen.dispatchEvent(new CustomEvent('draw'));
  }

  // The cursor is drawn in the colour of its cell's character; a new place
  // starts the blink with the cursor shown.
  function drawCursor(row, column, shape) {
    const moved = screen.dataset.cursorRow !== String(row) || screen.dataset.cursorColumn !== String(column) ||
      screen.dataset.cursorShape !== shape;
    screen.dataset.cursorRow = row;
    screen.dataset.cursorColumn = column;
    screen.dataset.cursorShape = shape;
    const under = rows[row - 1].attributes[column - 1];
    cursor.className = `${shape} f${under & 15}`;
    if (!moved || shape === 'hidden') return;
    markOnce('loncalc-first-prompt');
    cursor.style.setProperty('--row', row - 1);
    cursor.style.setProperty('--column', column - 1);
    for (const blink of cursor.getAnimations()) blink.currentTime = 0;
  }

  // The largest 4:3 screen that fits the window above the controls; the font
  // size follows, so the text is drawn at its size, never scaled as a bitmap.
  function measureFont() {
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(80);
    probe.style.setProperty('font-size', '100px');
    probe.style.setProperty('position', 'absolute');
    screen.appendChild(probe);
    const width = probe.offsetWidth;  // as laid out, before the 40 columns' stretch
    probe.remove();
    if (width > 0) fontAdvance = width / 80 / 100;
  }

  function fit() {
    const view = window.visualViewport;
    const viewWidth = view ? view.width : window.innerWidth;
    const viewHeight = view ? view.height : window.innerHeight;
    const below = document.getElementById('controls').offsetHeight +
      document.getElementById('touch-keys').offsetHeight + 8 * 3;
    const width = Math.max(64, Math.min(viewWidth - 16, (viewHeight - below) * 4 / 3));
    const height = width * 3 / 4;
    const root = document.documentElement.style;
    root.setProperty('--screen-width', `${width}px`);
    root.setProperty('--screen-height', `${height}px`);
    // 80 cells across at the font's advance; 40 columns stretch the same.
    root.setProperty('--font-size', `${width / 80 / fontAdvance}px`);
    root.setProperty('--cell-height', `${height / ROWS}px`);
  }

  function bell() {
    bells += 1;
    screen.dataset.bells = bells;
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator();
      const gain = audio.createGain();
      tone.frequency.value = 800;
      gain.gain.value = 0.1;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.2);
    } catch (e) {
      // No sound on this page: the bell is only counted.
    }
  }

  // What the program wrote since it last waited, except in the row being
  // edited, goes to the live region: the next prompt, "Redo from start", the
  // results, the reports. Typing in the entry is the reader's own echo.
  let editedRow = 0;
  function announceChanges() {
    const lines = [];
    rows.forEach((line, r) => {
      const text = line.glyphs.join('').replace(/[\s\u00A0]+$/, '').replace(/^[\s\u00A0]+/, '');
      if (text !== line.said && r + 1 !== editedRow && text !== '') lines.push(text);
      line.said = text;
    });
    editedRow = Number(screen.dataset.cursorRow || 0);
    if (lines.length) said.textContent = lines.join('\n');
  }

  // --- the runs -------------------------------------------------------------------

  let instance = null;  // the module of the run, once it runs
  let accepting = false;  // the run's program waits for keys: they go to it
  let pending = [];  // keys that came before it did, in order
  let keyWaiter = null;
  let wholeKeyboard = false;

  function setState(state, status) {
    screen.dataset.state = state;
    document.getElementById('status').textContent = status;
  }

  function sendKey(key) {
    instance.stringToUTF8(key.code, instance._loncalc_key_code_buffer(), 32);
    return instance._loncalc_key_event(key.character, key.shift ? 1 : 0, key.ctrl ? 1 : 0,
      key.alt ? 1 : 0) !== 0;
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
  function deliver(key) {
    const state = screen.dataset.state;
    if (state !== 'running' && state !== 'loading') return false;
    if (!accepting) {
      pending.push(key);
      return true;
    }
    const taken = sendKey(key);
    if (taken) wake();
    return taken;
  }

  // The program waits for a key; the document shows it while it does.
  function keyArrived() {
    markOnce('loncalc-first-key-wait');
    announceChanges();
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
    announceChanges();
    screen.dataset.exitCode = code;
    setState('ended', `The program has ended (exit code ${code}).`);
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
    draw, bell, keyArrived, ended,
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
    editedRow = 0;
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

  // --- keys --------------------------------------------------------------------------

  // The key event as the program's keys take it: the physical key, the one
  // character it types in the user's layout (KeyboardEvent.key), modifiers.
  function keyOfEvent(event) {
    const points = Array.from(event.key);
    // AltGr types a character of the layout; it is neither Ctrl nor Alt.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    return {
      code: event.code,
      character: points.length === 1 ? points[0].codePointAt(0) : 0,
      shift: event.shiftKey, ctrl: event.ctrlKey && !altGraph, alt: event.altKey && !altGraph,
    };
  }

  // Keys that give the program nothing to do (they beep or do nothing
  // there) and that the browser needs: zoom out, in and back, the address
  // bar, find again. In full screen with the whole keyboard they are the
  // program's too.
  function belongsToBrowser(event) {
    const ctrl = event.ctrlKey && !event.altKey && !event.metaKey;
    const zoomOrAddress = ['Minus', 'Equal', 'Digit0', 'NumpadAdd', 'NumpadSubtract', 'Numpad0', 'KeyL', 'KeyG'];
    if (ctrl && zoomOrAddress.includes(event.code)) return true;
    if (event.altKey && !event.ctrlKey && event.code === 'KeyD') return true;
    return !event.ctrlKey && !event.altKey && event.code === 'F3';
  }

  function selectionOnScreen() {
    const selection = window.getSelection();
    return selection && !selection.isCollapsed && screenBox.contains(selection.anchorNode) ? selection : null;
  }

  function isCopy(event) {
    return event.ctrlKey && !event.altKey && event.code === 'KeyC' && selectionOnScreen();
  }

  function isPaste(event) {
    return (event.shiftKey && !event.ctrlKey && event.code === 'Insert') ||
      (event.ctrlKey && event.shiftKey && event.code === 'KeyV');
  }

  // The keys of the program's screen: the keyboard's input or nothing
  // focused. A focused button of the page takes its own keys.
  function forTheScreen(event) {
    const target = event.target;
    return target === keyboard || target === document.body || target === document.documentElement ||
      screenBox.contains(target);
  }

  let deadKey = false;  // a dead key was pressed: its composed text comes as input
  function onKeyDown(event) {
    if (!forTheScreen(event) || event.metaKey) return;
    if (event.key === 'Dead' || event.isComposing || event.keyCode === 229) {
      deadKey = event.key === 'Dead';
      return;
    }
    if (deadKey && Array.from(event.key).length === 1) {
      deadKey = false;
      return;
    }
    if (!wholeKeyboard) {
      if (event.code === 'F6' && !event.ctrlKey && !event.altKey && !event.shiftKey) {
        // The way out of the screen for the keyboard: the page's controls.
        event.preventDefault();
        const again = document.getElementById('again');
        (again.hidden ? document.getElementById('whole-keyboard') : again).focus();
        return;
      }
      if (belongsToBrowser(event)) return;
    }
    if (isCopy(event)) {
      event.preventDefault();
      document.execCommand('copy');
      return;
    }
    if (isPaste(event)) {
      // The browser pastes into the keyboard's input; the paste event types it.
      if (document.activeElement !== keyboard) focusKeyboard();
      return;
    }
    if (['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock'].includes(event.key)) return;
    if (deliver(keyOfEvent(event))) event.preventDefault();
  }

  // Text typed as keys: each character as the key that types it, a line end
  // as ENTER, a tab as Tab.
  function typeText(text) {
    for (const character of text.replace(/\r\n/g, '\r')) {
      const point = character.codePointAt(0);
      if (character === '\r' || character === '\n') deliver({ code: 'Enter', character: 0 });
      else if (character === '\t') deliver({ code: 'Tab', character: 0 });
      else if (point >= 0x20) deliver({ code: '', character: point });
    }
  }

  // A phone's keyboard, an input method and a dead key followed by a letter
  // give text to the keyboard's input, not key events: it is typed from there.
  function takeTypedText() {
    const text = keyboard.value;
    keyboard.value = '';
    deadKey = false;
    if (text) typeText(text);
  }

  function onBeforeInput(event) {
    const keys = { deleteContentBackward: 'Backspace', deleteContentForward: 'Delete',
      insertLineBreak: 'Enter', insertParagraph: 'Enter' };
    const code = keys[event.inputType];
    if (!code) return;
    event.preventDefault();
    deliver({ code, character: 0 });
  }

  function onPaste(event) {
    const state = screen.dataset.state;
    if (state !== 'running' && state !== 'loading') return;
    event.preventDefault();
    typeText(event.clipboardData ? event.clipboardData.getData('text/plain') : '');
  }

  // A copy of the screen's selection: its lines without the blanks after them.
  function onCopy(event) {
    const selection = selectionOnScreen();
    if (!selection || !event.clipboardData) return;
    const text = selection.toString().replace(/\u00A0/g, ' ').split('\n')
      .map((line) => line.replace(/ +$/, '')).join('\n');
    event.clipboardData.setData('text/plain', text);
    event.preventDefault();
  }

  function focusKeyboard() {
    keyboard.focus({ preventScroll: true });
  }

  function touchKey(button) {
    const character = button.dataset.character ? button.dataset.character.codePointAt(0) : 0;
    deliver({ code: button.dataset.code, character, ctrl: button.dataset.ctrl === 'yes' });
    focusKeyboard();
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
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('paste', onPaste);
    document.addEventListener('copy', onCopy);
    keyboard.addEventListener('beforeinput', onBeforeInput);
    keyboard.addEventListener('input', (event) => { if (!event.isComposing) takeTypedText(); });
    keyboard.addEventListener('compositionend', takeTypedText);
    // A click or tap on the screen gives it the keys (and a phone its
    // keyboard), unless it ended a selection to copy.
    screenBox.addEventListener('click', () => { if (!selectionOnScreen()) focusKeyboard(); });
    document.addEventListener('touchstart', () => {
      if (!document.body.classList.contains('touch')) {
        document.body.classList.add('touch');
        fit();
      }
    }, { passive: true });
    const touchKeys = document.getElementById('touch-keys');
    touchKeys.addEventListener('mousedown', (event) => event.preventDefault());
    touchKeys.addEventListener('click', (event) => {
      const button = event.target.closest('button');
      if (button) touchKey(button);
    });
    window.addEventListener('resize', fit);
    if (window.visualViewport) window.visualViewport.addEventListener('resize', fit);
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
      focusKeyboard();
      askForWholeKeyboard();
    });
    const again = document.getElementById('again');
    // A held key repeats: a repeat never presses the button.
    again.addEventListener('keydown', (event) => { if (event.repeat) event.preventDefault(); });
    again.addEventListener('click', () => {
      focusKeyboard();
      run();
    });
  }

  // The style sheet comes after the script (so that the program's download
  // starts first); the screen is measured once it applies.
  function styleSheetApplied() {
    const link = document.querySelector('link[rel="stylesheet"]');
    if (!link || link.sheet) return Promise.resolve();
    return new Promise((resolveApplied) => {
      link.addEventListener('load', resolveApplied, { once: true });
      link.addEventListener('error', resolveApplied, { once: true });
    });
  }

  window.addEventListener('DOMContentLoaded', async () => {
    await styleSheetApplied();
    screenBox = document.getElementById('screen-box');
    screen = document.getElementById('screen');
    keyboard = document.getElementById('keyboard');
    said = document.getElementById('said');
    buildScreen(columns, ROWS);
    measureFont();
    fit();
    // A font the system loads late changes the advance: measured again then.
    document.fonts.ready.then(() => {
      measureFont();
      fit();
    });
    listen();
    focusKeyboard();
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
