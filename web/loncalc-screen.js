// The PC's text page in the document: each row one text (an element only
// where the look changes), the cursor, the bell, a live region for screen
// readers, and the size: the largest 4:3 screen the window holds. Part of
// the page's script, appended to the module's loader with loncalc-keys.js
// and loncalc-page.js.
function loncalcScreen(markOnce) {
  'use strict';
  const SHAPES = ['hidden', 'underline', 'block'];
  const ROWS = 25;

  const screen = document.getElementById('screen');
  const said = document.getElementById('said');
  const asked = document.getElementById('asked');
  let cursor;
  // Per row: its element, each cell as drawn (code point << 8 | attribute),
  // its attributes and glyphs, and the text last told to screen readers.
  let rows = [];
  let audio = null;
  let bells = 0;
  let fontAdvance = 0.6;  // the font's advance per em, measured

  // The screen's shape: how many columns and rows, 40 columns stretched.
  function shapeScreen(width, height) {
    screen.dataset.width = width;
    screen.dataset.height = height;
    screen.classList.toggle('wide', width === 40);
  }

  function buildScreen(width, height) {
    screen.textContent = '';
    shapeScreen(width, height);
    // The rows start as a cleared screen (blanks, light grey on black),
    // drawn as renderRow draws such a row: the program's first frame, a
    // clear, then changes none of them.
    rows = [];
    for (let r = 0; r < height; r++) {
      const element = document.createElement('div');
      element.className = 'row f7 b0';
      element.dataset.row = r + 1;
      element.textContent = ' '.repeat(width);
      element.dataset.attributes = '07'.repeat(width);
      element.setAttribute('aria-hidden', 'true');  // a blank row is not read
      screen.appendChild(element);
      rows.push({
        element, cells: new Uint32Array(width).fill(0x20 << 8 | 7), attributes: new Array(width).fill(7),
        glyphs: new Array(width).fill(' '), said: '',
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
    // A screen reader skips the blank rows: 80 blanks say nothing.
    if (runs.every((run) => run.look === null)) line.element.setAttribute('aria-hidden', 'true');
    else line.element.removeAttribute('aria-hidden');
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
    keepCursorInView();
  }

  // The screen's size comes from the window's layout viewport (its CSS
  // pixels), not the visual one, so that a pinch zoom enlarges the text as on
  // any page. The font size follows, so the text is drawn at its size, never
  // scaled as a bitmap: from the font's advance, measured on a probe in the
  // page (80 M in the screen's font at 100 px, never shown), which the
  // page's first layout lays out with the rest. The cells' width at the
  // screen's size is measured by fillWidth.
  const fontProbe = document.getElementById('font-probe');
  function measureFont() {
    const width = fontProbe.getBoundingClientRect().width;
    const advance = width > 0 ? width / fontProbe.textContent.length / 100 : fontAdvance;
    const changed = advance !== fontAdvance;
    fontAdvance = advance;
    return changed;  // the font's advance is not the one measured before
  }

  // Browser zoom shrinks the window's CSS size while its device pixels stay:
  // the zoom since the page was laid out, so that the screen keeps its size
  // in CSS pixels and zooming in enlarges the text. A move to a display of
  // another density changes the device pixels too: that is no zoom.
  let zoom = 1;
  let lastWindow = null;
  function followZoom() {
    const ratio = window.devicePixelRatio || 1;
    const devicePixels = window.innerWidth * ratio;
    if (lastWindow && ratio !== lastWindow.ratio &&
        Math.abs(devicePixels - lastWindow.devicePixels) <= 2 * Math.max(ratio, lastWindow.ratio)) {
      zoom *= ratio / lastWindow.ratio;
    }
    lastWindow = { ratio, devicePixels };
  }

  // Below this font size (CSS px) a 4:3 screen is not readable: the view is
  // too short (a phone with its keyboard open), and the screen takes the width.
  const READABLE_FONT = 8;

  function outerHeight(element) {
    const style = getComputedStyle(element);
    if (style.display === 'none') return 0;
    return element.getBoundingClientRect().height + parseFloat(style.marginTop) +
      parseFloat(style.marginBottom);
  }

  // The largest 4:3 screen that fits the window above the controls, which
  // always stay inside the window; the screen's box shows the part with the
  // cursor when the screen is larger than the room (a short view, a zoom).
  let scrolls = false;
  function fit() {
    followZoom();
    const box = screen.parentElement;
    const view = document.documentElement;
    const boxStyle = getComputedStyle(box);
    const roomWidth = view.clientWidth - 16;
    const roomHeight = Math.max(16, view.clientHeight - 1 - parseFloat(boxStyle.marginTop) -
      parseFloat(boxStyle.marginBottom) - outerHeight(document.getElementById('controls')) -
      outerHeight(document.getElementById('touch-keys')));
    // The screen as the window at the page's first zoom would hold it.
    const zoomedWidth = (roomWidth + 16) * zoom - 16;
    const zoomedHeight = roomHeight + (view.clientHeight * (zoom - 1));
    let width = Math.min(zoomedWidth, zoomedHeight * 4 / 3);
    if (width / 80 / fontAdvance < READABLE_FONT) width = zoomedWidth;
    width = Math.max(64, width);
    const height = width * 3 / 4;
    scrolls = width > roomWidth + 0.5 || height > roomHeight + 0.5;
    box.classList.toggle('scrolls', scrolls);
    // On the screen's box, where they are used: a change restyles only the box.
    const sizes = box.style;
    sizes.setProperty('--view-width', `${Math.min(width, roomWidth)}px`);
    sizes.setProperty('--view-height', `${Math.min(height, roomHeight)}px`);
    // 80 cells across at the font's advance; 40 columns stretch the same.
    sizes.setProperty('--font-size', `${width / 80 / fontAdvance}px`);
    sizes.setProperty('--cell-height', `${height / ROWS}px`);
    fillWidth(width);
    keepCursorInView();
  }

  // The cells fill a box `width` CSS pixels wide exactly, whatever width the
  // engine gives a glyph at the font's size: an engine may round it (WebKit
  // draws a 7.79 px font's cells 5 px wide, so 80 of them take 400 px where
  // the box has 374). The row of cells is measured as laid out and scaled to
  // the box; the cursor, in the same scaled units (ch), follows.
  function fillWidth(width) {
    const columns = Number(screen.dataset.width) || 80;
    const sizes = screen.parentElement.style;
    sizes.setProperty('--cell-scale', '1');
    const probe = document.createElement('span');
    probe.textContent = 'M'.repeat(columns);
    probe.style.setProperty('position', 'absolute');
    probe.style.setProperty('visibility', 'hidden');
    screen.appendChild(probe);
    const drawn = probe.getBoundingClientRect().width;
    probe.remove();
    const scale = drawn > 0 ? width / drawn : (columns === 40 ? 2 : 1);
    sizes.setProperty('--cell-scale', String(scale));
  }

  // In a box smaller than the screen, the cursor's row (and cell) in view.
  function keepCursorInView() {
    const row = Number(screen.dataset.cursorRow || 0);
    if (!scrolls || !rows[row - 1]) return;
    const box = screen.parentElement;
    const inner = box.getBoundingClientRect();
    const top = inner.top + box.clientTop;
    const left = inner.left + box.clientLeft;
    const line = rows[row - 1].element.getBoundingClientRect();
    if (line.top < top) box.scrollTop -= top - line.top;
    else if (line.bottom > top + box.clientHeight) box.scrollTop += line.bottom - top - box.clientHeight;
    if (screen.dataset.cursorShape === 'hidden') return;
    const cell = cursor.getBoundingClientRect();
    if (cell.left < left) box.scrollLeft -= left - cell.left;
    else if (cell.right > left + box.clientWidth) box.scrollLeft += cell.right - left - box.clientWidth;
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

  // What the program wrote since it last waited, except in the line being
  // edited, goes to the live region: the next prompt, "Redo from start", the
  // results, the reports. Typing in the entry is the reader's own echo. Lines
  // that only moved up (a scroll) are not new.
  let editedRows = [];
  function newRun() {
    editedRows = [];
  }

  const textOf = (line) => line.glyphs.join('').replace(/[\s\u00A0]+$/, '').replace(/^[\s\u00A0]+/, '');

  function scrolled(top, bottom) {
    for (let r = top - 1; r < bottom - 1; r++) rows[r].said = rows[r + 1].said;
    rows[bottom - 1].said = '';
    editedRows = editedRows.map((r) => (r >= top && r <= bottom ? r - 1 : r)).filter((r) => r >= top);
  }

  // The cells of the line being edited: from the cell `cursor` places before
  // the cursor's to the line's end, across rows as the line wraps.
  function placeOfEntry(entry) {
    const width = rows[0].glyphs.length;
    const cursorCell = (Number(screen.dataset.cursorRow) - 1) * width + Number(screen.dataset.cursorColumn) - 1;
    const start = Math.max(0, cursorCell - entry.cursor);
    const end = Math.min(rows.length * width - 1, start + Math.max(entry.line.length, 1) - 1);
    return { row: Math.floor(start / width) + 1, column: start % width + 1, lastRow: Math.floor(end / width) + 1 };
  }

  // The prompt for the text box's description: the row's text before the
  // entry (the row above when the entry starts a row), its dot leaders left
  // out.
  function promptOf(place) {
    const before = rows[place.row - 1].glyphs.slice(0, place.column - 1).join('').trim();
    const text = before || (place.row > 1 ? textOf(rows[place.row - 2]) : '');
    return text.replace(/\.{3,}/g, ' ').replace(/[\s\u00A0]+/g, ' ').trim();
  }

  // `ending`: what the page says instead once the program has ended.
  function announceChanges(entry, ending) {
    const lines = [];
    rows.forEach((line, r) => {
      const text = textOf(line);
      if (text !== line.said && !editedRows.includes(r + 1) && text !== '') lines.push(text);
      line.said = text;
    });
    const place = entry ? placeOfEntry(entry) : null;
    editedRows = [];
    if (place) for (let r = place.row; r <= place.lastRow; r++) editedRows.push(r);
    else if (screen.dataset.cursorRow) editedRows.push(Number(screen.dataset.cursorRow));
    if (lines.length) said.textContent = lines.join('\n');
    // What the program asks now, as a sentence before the way out: the
    // entry's prompt, or the screen's last line.
    const last = [...rows].reverse().map(textOf).find((t) => t !== '') || '';
    const question = ending || (place ? promptOf(place) : last);
    asked.textContent = /[.?!:]$/.test(question) || question === '' ? question : `${question}.`;
  }

  return { rows: ROWS, shapeScreen, buildScreen, draw, bell, measureFont, fit, scrolled, announceChanges, newRun };
}
