// The page in each browser engine (LONCALC_ENGINE: chromium, firefox or
// webkit; see engines.mjs), typed with real key events: the edge cases
// against what the native program writes, the colours, each row's cells
// filling the screen box at every size, no console error, the single-file
// page. Screenshots of the phone and 4K views go to build-wasm/screenshots.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { ENGINE, launchEngine } from './engines.mjs';
import {
  edgeCases, finishedLayout, nativeRun, numberItem, prompts, readScreen, serve, waitForEnd, waitForEntry,
  waitForKeyWait, waitForText,
  answer, assertScreen, typeDialogue,
} from './page_driver.mjs';
import { pageWithProbe } from './page_probe.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const PROGRAM = process.env.LONCALC_PROGRAM || join(root, 'build/loncalc');
const SHOTS = process.env.LONCALC_SHOTS_DIR || join(WEB_DIR, '../screenshots');
const DATA = join(root, 'tests/e2e/data');

const { HOURS, MINUTES, SECONDS, FINISH } = prompts(DATA);
const KEY_WAIT = 'Hit any key to return to system';
const LAPTOP = { width: 1366, height: 768 };

let engine, site;
before(async () => {
  engine = await launchEngine(ENGINE);
  // WebKit under classic WebDriver has no preload script: the server puts
  // the probe in the page.
  site = await serve(WEB_DIR, { probe: engine.name === 'webkit' });
  engine.serveFramesFrom?.(site);
  mkdirSync(SHOTS, { recursive: true });
  console.log(`engine: ${engine.name} ${engine.version}`);
});
after(async () => {
  await engine?.close();
  site?.server.close();
});

// A fresh page at its first prompt, or its failure at once (one wait: a
// WebDriver session runs one script at a time). In 40 columns the long
// texts wrap and the prompt comes lower: there its cursor is waited for.
async function openPage(address = site.url, view = LAPTOP) {
  const page = await engine.newPage(address, view);
  const state = await page.waitForFunction((hours, anyRow) => {
    const screen = document.getElementById('screen');
    if (!screen) return false;
    if (screen.dataset.state === 'failed') return 'failed';
    const row = screen.querySelector('.row[data-row="9"]');
    const atPrompt = anyRow || (row && row.textContent.startsWith(hours) &&
      screen.dataset.cursorRow === '9' && screen.dataset.cursorColumn === String(hours.length + 1));
    return atPrompt && screen.dataset.cursorShape === 'underline' ? 'ready' : false;
  }, { polling: 'mutation', timeout: 20000 }, HOURS, address.includes('columns=40'));
  assert.equal(await state.jsonValue(), 'ready', 'the first prompt');
  return page;
}

const runDialogue = (page, hours, minutes, seconds) =>
  typeDialogue(page, { HOURS, MINUTES, SECONDS }, hours, minutes, seconds);

describe(`the edge cases, against the native program (${ENGINE})`, () => {
  for (const edge of edgeCases(DATA)) {
    test(edge.name, async () => {
      const native = nativeRun(PROGRAM, [edge.hours, edge.minutes, edge.seconds, '']);
      const page = await openPage();
      await runDialogue(page, edge.hours, edge.minutes, edge.seconds);
      const overflow = [edge.degrees, edge.arcminutes, edge.arcseconds].includes('Overflow');
      if (overflow) {
        // The report line as the native program writes it, then the key wait.
        const report = native.lines.find((l) => l.startsWith('Overflow'));
        assert.ok(report, native.lines.join('|'));
        await waitForText(page, KEY_WAIT);
        const rows = (await readScreen(page)).rows.map((r) => r.text);
        const at = rows.findIndex((r) => r.startsWith('Overflow'));
        assert.equal(rows[at], report.padEnd(80, ' '));
        assert.equal(rows[at + 1].trim(), '');
        assert.equal(rows[at + 2], KEY_WAIT.padEnd(80, ' '));
        await waitForKeyWait(page);
        await page.keyboard.press('KeyQ');
      } else {
        await answer(page, 21, FINISH, '');
      }
      await waitForEnd(page);
      const screen = await readScreen(page);
      assert.equal(screen.exitCode, String(native.status));
      if (!overflow) {
        // The three result rows, byte for byte as the native transcript's.
        const results = native.lines.filter((l) => /^ {10}(Degrees|Minutes\(a\)|Seconds\(a\))/.test(l));
        assert.equal(results.length, 3);
        assert.deepEqual(screen.rows.slice(15, 18).map((r) => r.text), results.map((l) => l.padEnd(80, ' ')));
        assertScreen(screen, finishedLayout(DATA, {
          hours: edge.hours, minutes: edge.minutes, seconds: edge.seconds, degrees: numberItem(edge.degrees),
          arcminutes: numberItem(edge.arcminutes), arcseconds: numberItem(edge.arcseconds),
        }), edge.name);
      }
      assert.deepEqual(await page.problems(), []);
      await page.close();
    });
  }
});

describe(`the colours (${ENGINE})`, () => {
  test('the page draws each attribute: 16 foregrounds, 8 backgrounds and blink', async () => {
    const page = await openPage();
    await runDialogue(page, '0', '0', '0');
    await answer(page, 21, FINISH, '');
    await waitForEnd(page);
    // The program has ended; a frame of the page's own drawing interface
    // (what the program hands it: code point << 8 | attribute) is drawn.
    const cells = await page.evaluate(() => {
      const frame = new Uint32Array(80 * 25).fill((0x20 << 8) | 0x07);
      const put = (i, codePoint, attribute) => { frame[i] = (codePoint << 8) | attribute; };
      put(0, 0x41, 0x1E);    // yellow on blue
      put(1, 0x2554, 0x8E);  // blinking yellow on black, a box-drawing glyph
      put(2, 0x42, 0xF1);    // blinking blue on light grey (the background has 3 bits)
      window.module_.page.draw(frame, 80, 25, 1, 4, 2);
      const row = document.querySelector('#screen .row[data-row="1"]');
      // Each blink held at a moment of its shown and of its hidden half.
      const at = (ms) => {
        for (const a of document.getAnimations()) { a.pause(); a.currentTime = ms; }
        return [...row.children].slice(0, 3).map((span) => {
          const style = getComputedStyle(span);
          return [span.textContent, style.color, style.backgroundColor];
        });
      };
      return { shown: at(100), hidden: at(600), attributes: row.dataset.attributes.slice(0, 8) };
    });
    assert.equal(cells.attributes, '1E8EF107');
    assert.deepEqual(cells.shown, [
      ['A', 'rgb(255, 255, 85)', 'rgb(0, 0, 170)'],
      ['\u2554', 'rgb(255, 255, 85)', 'rgb(0, 0, 0)'],
      ['B', 'rgb(0, 0, 170)', 'rgb(170, 170, 170)'],
    ]);
    assert.deepEqual(cells.hidden, [
      ['A', 'rgb(255, 255, 85)', 'rgb(0, 0, 170)'],
      ['\u2554', 'rgba(0, 0, 0, 0)', 'rgb(0, 0, 0)'],
      ['B', 'rgba(0, 0, 0, 0)', 'rgb(170, 170, 170)'],
    ]);
    await page.close();
  });

  test('the PC palette and cursor shapes are drawn', async () => {
    const page = await openPage();
    // The title in colour 14 (yellow) on black, the heading in 7 (light grey).
    const colours = await page.evaluate(() => {
      // The element that draws the cell: its run's span, or the row when one
      // run fills it.
      const cell = (r, c) => {
        const row = document.querySelectorAll('#screen .row')[r - 1];
        let start = 0;
        for (const node of row.childNodes) {
          const length = Array.from(node.textContent).length;
          if (c - 1 < start + length) return getComputedStyle(node.nodeType === Node.TEXT_NODE ? row : node);
          start += length;
        }
        throw new Error(`no cell ${r}, ${c}`);
      };
      return [cell(4, 11).color, cell(4, 11).backgroundColor, cell(7, 11).color];
    });
    assert.deepEqual(colours, ['rgb(255, 255, 85)', 'rgb(0, 0, 0)', 'rgb(170, 170, 170)']);
    const cursorHeight = () => page.evaluate(() => document.getElementById('cursor').getBoundingClientRect().height);
    const cellHeight = await page.evaluate(() => document.querySelector('#screen .row').getBoundingClientRect().height);
    assert.ok(await cursorHeight() < cellHeight / 4, 'an underline in overwrite mode');
    await page.keyboard.press('Insert');
    await page.waitForFunction(() => document.getElementById('screen').dataset.cursorShape === 'block',
      { polling: 'mutation', timeout: 20000 });
    // Firefox lays out in 1/60 px: the two heights may differ in the 5th decimal.
    assert.ok(Math.abs(await cursorHeight() - cellHeight) < 0.01, 'a block in insert mode');
    // It blinks (held at a moment of each half), in the foreground colour of
    // its cell: light grey, the cell after the prompt is still the cleared 07.
    const blink = await page.evaluate(() => {
      const cursor = document.getElementById('cursor');
      const at = (ms) => {
        for (const a of cursor.getAnimations()) { a.pause(); a.currentTime = ms; }
        return getComputedStyle(cursor).opacity;
      };
      return [at(100), at(300), getComputedStyle(cursor).backgroundColor];
    });
    assert.deepEqual(blink, ['1', '0', 'rgb(170, 170, 170)']);
    await page.close();
  });
});

describe(`the console (${ENGINE})`, () => {
  test('a whole run has no console error; an inline style is refused and seen', async () => {
    const page = await openPage();
    await runDialogue(page, '23', '59', '59.99');
    await answer(page, 21, FINISH, '');
    await waitForEnd(page);
    assert.deepEqual(await page.problems(), []);
    // What the page's policy refuses is seen: so is any other fault.
    const refused = await page.evaluate(() => new Promise((resolveRefused) => {
      document.addEventListener('securitypolicyviolation', (e) => resolveRefused(e.violatedDirective), { once: true });
      const style = document.createElement('style');
      style.textContent = 'body { color: red; }';
      document.head.appendChild(style);
    }));
    assert.match(refused, /^style-src/);
    assert.ok((await page.problems()).some((p) => /policy violation: style-src/.test(p)), 'the violation is recorded');
    await page.close();
  });
});

describe(`the single-file page (${ENGINE})`, () => {
  // From file:// WebKit's page gets the probe in a copy of the file.
  let copyDir;
  const fileAddress = () => {
    const original = join(WEB_DIR, 'loncalc-single.html');
    if (engine.name !== 'webkit') return pathToFileURL(original).href;
    copyDir = mkdtempSync(join(tmpdir(), 'loncalc-single-'));
    writeFileSync(join(copyDir, 'loncalc-single.html'), pageWithProbe(readFileSync(original, 'utf8')));
    return pathToFileURL(join(copyDir, 'loncalc-single.html')).href;
  };
  after(() => { if (copyDir) rmSync(copyDir, { recursive: true, force: true }); });
  const places = [['file://', fileAddress], ['a static server', () => `${site.url}loncalc-single.html`]];
  for (const [where, address] of places) {
    test(`works from ${where}`, async () => {
      const page = await openPage(address());
      assert.equal(await page.evaluate(() => typeof window.loncalcWasm), 'string', 'the module is in the page');
      await runDialogue(page, '1', '0', '0');
      await answer(page, 21, FINISH, '');
      await waitForEnd(page);
      assert.match((await readScreen(page)).rows[15].text.trimEnd(), /Degrees \.+ +15$/);
      assert.deepEqual(await page.problems(), []);
      await page.close();
    });
  }
});

// Each row's text from its first cell to its last, the box, the cursor and
// the cell under it, as drawn (transforms included).
function measureGrid() {
  const rect = (r) => ({ left: r.left, right: r.right, width: r.width });
  const textRect = (node, start, end) => {
    const range = document.createRange();
    if (start === undefined) range.selectNodeContents(node);
    else { range.setStart(node, start); range.setEnd(node, end); }
    return rect(range.getBoundingClientRect());
  };
  const screen = document.getElementById('screen');
  const rows = [...screen.querySelectorAll('.row')];
  // The cursor's cell: its row's text node holding that column.
  const cellAt = (row, column) => {
    let start = 0;
    const walker = document.createTreeWalker(rows[row - 1], NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (column - 1 < start + node.length) return textRect(node, column - 1 - start, column - start);
      start += node.length;
    }
    return null;
  };
  const row = Number(screen.dataset.cursorRow);
  const column = Number(screen.dataset.cursorColumn);
  return {
    box: rect(document.getElementById('screen-box').getBoundingClientRect()),
    rows: rows.map((r) => textRect(r)),
    cursor: rect(document.getElementById('cursor').getBoundingClientRect()),
    cell: cellAt(row, column),
    fontSize: getComputedStyle(rows[0]).fontSize,
    view: [window.innerWidth, window.innerHeight, window.devicePixelRatio],
  };
}

describe(`each row's cells fill the screen box (${ENGINE})`, () => {
  // A 320-px phone to 4K, at the device pixel ratios such screens have.
  const views = [
    ['a small phone', { width: 320, height: 568, scale: 2 }],
    ['a phone', { width: 390, height: 844, scale: 1 }],
    ['a phone', { width: 390, height: 844, scale: 3 }],
    ['a tablet', { width: 768, height: 1024, scale: 2 }],
    ['a laptop', { width: 1366, height: 768, scale: 1 }],
    ['a small window', { width: 700, height: 420, scale: 1 }],
    ['a full HD screen', { width: 1920, height: 1080, scale: 2 }],
    ['a 4K screen', { width: 3840, height: 2160, scale: 1 }],
  ];
  // By scale: WebKit starts a browser for each (and these tests come last,
  // after the ones at scale 1).
  views.sort(([, a], [, b]) => a.scale - b.scale);
  const shot = (view) => view.width <= 390 || view.width >= 3840;
  for (const [name, view] of views) {
    for (const columns of [80, 40]) {
      const size = `${view.width} x ${view.height} at ${view.scale}x`;
      test(`${name}, ${size}, ${columns} columns`, async () => {
        const page = await openPage(site.url + (columns === 40 ? '?columns=40' : ''), view);
        const grid = await page.evaluate(measureGrid);
        if (shot(view)) {
          await page.screenshot({ path: join(SHOTS, `${engine.name}-${view.width}x${view.height}@${view.scale}-${columns}.png`) });
        }
        const where = `${JSON.stringify(grid.view)}, font ${grid.fontSize}, box ${JSON.stringify(grid.box)}`;
        assert.deepEqual(grid.view.slice(0, 2), [view.width, view.height], 'the view asked for');
        grid.rows.forEach((row, r) => {
          assert.ok(Math.abs(row.left - grid.box.left) <= 1 && Math.abs(row.right - grid.box.right) <= 1,
            `row ${r + 1} is ${row.width.toFixed(2)} px from ${row.left.toFixed(2)} in the box ` +
            `${grid.box.width.toFixed(2)} px from ${grid.box.left.toFixed(2)} (${where})`);
        });
        // The cursor on its cell: at the first prompt, after "hours".
        assert.ok(grid.cell, 'the cursor is on a cell');
        assert.ok(Math.abs(grid.cursor.left - grid.cell.left) <= 1 && Math.abs(grid.cursor.width - grid.cell.width) <= 1,
          `the cursor ${JSON.stringify(grid.cursor)} on its cell ${JSON.stringify(grid.cell)} (${where})`);
        assert.deepEqual(await page.problems(), []);
        await page.close();
      });
    }
  }
});
