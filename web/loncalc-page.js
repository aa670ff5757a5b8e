// The page's side of the program: draws the PC's text page into the
// document, turns the browser's key events into the program's keys, sounds
// the bell, hands over the address's settings and offers another run when
// the program has ended. Appended to the module's loader (createLoncalc).
(function () {
  'use strict';

  // The PC's 16 text colours.
  const PALETTE = [
    '#000000', '#0000AA', '#00AA00', '#00AAAA', '#AA0000', '#AA00AA', '#AA5500', '#AAAAAA',
    '#555555', '#5555FF', '#55FF55', '#55FFFF', '#FF5555', '#FF55FF', '#FFFF55', '#FFFFFF',
  ];
  const SHAPES = ['hidden', 'underline', 'block'];

  const settings = new URLSearchParams(window.location.search);
  const columns = settings.get('columns') === '40' ? 40 : 80;
  const no87 = settings.get('NO87');  // null: not set
  const no87CodePoints = no87 === null ? null : Array.from(no87, (c) => c.codePointAt(0));

  let screen;   // the element of the text page
  let rows = [];  // per row: {element, cells: [span], attributes: [number], glyphs: [string]}
  let cursor;
  let instance = null;  // the module of the run
  let keyWaiter = null;
  let audio = null;
  let bells = 0;

  function addStyle() {
    const css = [];
    PALETTE.forEach((colour, i) => {
      css.push(`.f${i}{--fg:${colour};color:var(--fg)}`);
      css.push(`.b${i}{background-color:${colour}}`);
      css.push(`.c${i}{background-color:${colour}}`);
    });
    const style = document.createElement('style');
    style.textContent = css.join('\n');
    document.head.appendChild(style);
  }

  function buildScreen(width, height) {
    screen = document.getElementById('screen');
    screen.textContent = '';
    screen.style.setProperty('--columns', width);
    screen.dataset.width = width;
    screen.dataset.height = height;
    rows = [];
    for (let r = 0; r < height; r++) {
      const element = document.createElement('div');
      element.className = 'row';
      element.dataset.row = r + 1;
      const cells = [];
      for (let c = 0; c < width; c++) {
        const span = document.createElement('span');
        span.textContent = ' ';
        span.className = 'f7 b0';
        element.appendChild(span);
        cells.push(span);
      }
      screen.appendChild(element);
      rows.push({element, cells, attributes: new Array(width).fill(7), glyphs: new Array(width).fill(' ')});
      element.dataset.attributes = '07'.repeat(width);
    }
    cursor = document.createElement('div');
    cursor.id = 'cursor';
    screen.appendChild(cursor);
    screen.dataset.cursorShape = 'hidden';
  }

  function hex2(n) {
    return n.toString(16).toUpperCase().padStart(2, '0');
  }

  // The cells (code point << 8 | attribute, row by row) and the cursor.
  function draw(cells, width, height, row, column, shape) {
    if (!rows.length || rows.length !== height || rows[0].cells.length !== width) buildScreen(width, height);
    for (let r = 0; r < height; r++) {
      const line = rows[r];
      let changed = false;
      for (let c = 0; c < width; c++) {
        const v = cells[r * width + c];
        const attribute = v & 0xFF;
        const glyph = String.fromCodePoint(v >>> 8);
        if (line.attributes[c] === attribute && line.glyphs[c] === glyph) continue;
        changed = true;
        line.attributes[c] = attribute;
        line.glyphs[c] = glyph;
        const span = line.cells[c];
        span.textContent = glyph;
        // Bit 7 is blink: the background then has only the 8 dark colours.
        span.className = `f${attribute & 15} b${(attribute >> 4) & 7}` + (attribute & 0x80 ? ' blink' : '');
      }
      if (changed) line.element.dataset.attributes = line.attributes.map(hex2).join('');
    }
    const name = SHAPES[shape] || 'hidden';
    screen.dataset.cursorRow = row;
    screen.dataset.cursorColumn = column;
    screen.dataset.cursorShape = name;
    cursor.className = name;
    cursor.style.setProperty('--row', row - 1);
    cursor.style.setProperty('--column', column - 1);
    // The cursor is drawn in the colour of its cell's character.
    const under = rows[row - 1].attributes[column - 1];
    cursor.style.backgroundColor = PALETTE[under & 15];
    // A new position starts the blink with the cursor shown.
    cursor.style.animation = 'none';
    void cursor.offsetWidth;
    cursor.style.animation = '';
    // Each frame is announced, so that a reader of the page can follow it.
    screen.dispatchEvent(new CustomEvent('draw'));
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

  // The program waits for a key; the document shows it while it does.
  function keyArrived() {
    screen.dataset.waitingForKey = 'yes';
    return new Promise((resolve) => { keyWaiter = resolve; });
  }

  function ended(code) {
    screen.dataset.state = 'ended';
    screen.dataset.exitCode = code;
    document.getElementById('status').textContent = `The program has ended (exit code ${code}).`;
    const again = document.getElementById('again');
    again.hidden = false;
    again.focus();
  }

  const page = {
    columns: () => columns,
    draw, bell, keyArrived, ended,
    stopped: () => new Promise(() => {}),  // the program's end: it never resumes
    no87Length: () => (no87CodePoints === null ? -1 : no87CodePoints.length),
    no87CodePoint: (i) => no87CodePoints[i],
  };

  function onKey(event) {
    if (!instance || screen.dataset.state !== 'running') return;
    if (event.isComposing || event.metaKey) return;
    const key = event.key;
    const points = Array.from(key);
    const character = points.length === 1 ? points[0].codePointAt(0) : 0;
    // AltGr types a character of the layout; it is neither Ctrl nor Alt.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const ctrl = event.ctrlKey && !altGraph;
    const alt = event.altKey && !altGraph;
    instance.stringToUTF8(event.code, instance._loncalc_key_code_buffer(), 32);
    const taken = instance._loncalc_key_event(character, event.shiftKey ? 1 : 0, ctrl ? 1 : 0,
      alt ? 1 : 0);
    if (!taken) return;
    event.preventDefault();
    if (keyWaiter) {
      const wake = keyWaiter;
      keyWaiter = null;
      delete screen.dataset.waitingForKey;
      wake();
    }
  }

  function run() {
    keyWaiter = null;
    delete screen.dataset.waitingForKey;
    document.getElementById('again').hidden = true;
    document.getElementById('status').textContent = '';
    screen.dataset.state = 'running';
    delete screen.dataset.exitCode;
    instance = null;
    const module = {
      page,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => {
        screen.dataset.state = 'failed';
        document.getElementById('status').textContent = `The program failed: ${what}`;
      },
    };
    // The options object becomes the module; keys go to it once it runs.
    module.onRuntimeInitialized = () => { instance = module; };
    createLoncalc(module);
  }

  // Some keys (Ctrl+T, Ctrl+W, Ctrl+N) belong to the browser and never reach
  // a page; in full screen, where the browser lets it, the page asks for the
  // whole keyboard (Keyboard Lock) so that they reach the program too.
  async function wholeKeyboard() {
    try {
      await document.documentElement.requestFullscreen();
      if (navigator.keyboard && navigator.keyboard.lock) {
        await navigator.keyboard.lock();
        screen.dataset.wholeKeyboard = 'yes';
      }
    } catch (e) {
      document.getElementById('status').textContent = `No full screen here: ${e.message}`;
    }
  }

  window.addEventListener('DOMContentLoaded', () => {
    addStyle();
    buildScreen(columns, 25);
    document.addEventListener('keydown', onKey);
    document.addEventListener('fullscreenchange', () => {
      if (!document.fullscreenElement) delete screen.dataset.wholeKeyboard;
    });
    document.getElementById('whole-keyboard').addEventListener('click', (event) => {
      event.currentTarget.blur();
      wholeKeyboard();
    });
    document.getElementById('again').addEventListener('click', (event) => {
      event.currentTarget.blur();
      run();
    });
    run();
  });
})();
