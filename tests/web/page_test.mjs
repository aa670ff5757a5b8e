// The page in headless Chromium: typed with real key events, its screen read
// back from the document and compared with the shared expected layouts and
// with what the native program writes for the same entries. The edge cases
// and the colours are in page_in_engines_test.mjs, which runs in every engine.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import {
  finishedLayout, launch, nativeRun as runNative, numberItem, press, prompts, readScreen, serve, waitForEnd,
  waitForEntry, waitForKeyWait, waitForText,
  answer, assertScreen, typeDialogue,
} from './page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const PROGRAM = process.env.LONCALC_PROGRAM || join(root, 'build/loncalc');
const DATA = join(root, 'tests/e2e/data');

const { HOURS, MINUTES, SECONDS, FINISH } = prompts(DATA);
const REDO = 'Redo from start';
const KEY_WAIT = 'Hit any key to return to system';
const BREAK = '*Break*';

const nativeRun = (entries, environment) => runNative(PROGRAM, entries, environment);

let chromium, site;
const firstPrompts = [];  // ms from each page's start to its first prompt
before(async () => {
  site = await serve(WEB_DIR);
  chromium = await launch();
});
after(async () => {
  if (firstPrompts.length) {
    const sorted = [...firstPrompts].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    console.log(`first prompt after the page's start: median ${median.toFixed(0)} ms, ` +
      `${sorted[0].toFixed(0)} to ${sorted[sorted.length - 1].toFixed(0)} ms over ${sorted.length} loads`);
  }
  await chromium?.close();
  site?.server.close();
});

// A fresh page at its first prompt; `frames` collects the rows of every
// frame drawn (see the page's "draw" event).
async function openPage(query = '') {
  const page = await chromium.browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.evaluateOnNewDocument(() => {
    window.frames_ = [];
    document.addEventListener('DOMContentLoaded', () => {
      // The module of the run, to reach the page's drawing interface.
      const create = window.createLoncalc;
      window.createLoncalc = (module) => { window.module_ = module; return create(module); };
      document.getElementById('screen').addEventListener('draw', () => {
        window.frames_.push([...document.querySelectorAll('#screen .row')].map((r) => r.textContent));
      });
    });
  });
  await page.goto(site.url + query);
  // The first prompt, or the page's failure at once.
  const failed = page.waitForFunction(() => document.getElementById('screen').dataset.state === 'failed',
    { timeout: 0 }).then(() => { throw new Error('the program failed on the page'); });
  const firstPrompt = await Promise.race([waitForEntry(page, 9, HOURS, HOURS.length + 1), failed,
    new Promise((_, reject) => page.once('pageerror', reject))]);
  firstPrompts.push(firstPrompt);
  return { page, problems, firstPrompt };
}

const runDialogue = (page, hours, minutes, seconds) =>
  typeDialogue(page, { HOURS, MINUTES, SECONDS }, hours, minutes, seconds);

describe('the normal dialogue', () => {
  test('its whole page is the shared finished layout, then the page offers another run', async () => {
    const { page, problems } = await openPage();
    await runDialogue(page, '23', '59', '59.99');
    await answer(page, 21, FINISH, '');
    await waitForEnd(page);
    const screen = await readScreen(page);
    assertScreen(screen, finishedLayout(DATA, {
      hours: '23', minutes: '59', seconds: '59.99',
      degrees: numberItem('359'), arcminutes: numberItem('59'), arcseconds: numberItem('59.85'),
    }), 'finished');
    assert.equal(screen.exitCode, '0');
    assert.equal(screen.cursor.shape, 'hidden');
    assert.equal(await page.$eval('#again', (b) => b.hidden), false);

    // Run again: a new run on the same page, from its first prompt.
    await page.click('#again');
    await waitForEntry(page, 9, HOURS, HOURS.length + 1);
    const again = await readScreen(page);
    assert.equal(again.state, 'running');
    assert.equal(again.rows[15].text.trim(), '', 'the results are cleared');
    await runDialogue(page, '1', '2', '3');
    await answer(page, 21, FINISH, '');
    await waitForEnd(page);
    assert.equal((await readScreen(page)).rows[15].text, finishedLayout(DATA, { degrees: numberItem('15') })[15].text);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('rejected entries and the reports', () => {
  test('a rejected entry shows "Redo from start" and asks again below', async () => {
    const native = nativeRun(['abc', '1', '2', '3', '']);
    const { page } = await openPage();
    await answer(page, 9, HOURS, 'abc');
    await waitForEntry(page, 12, HOURS, HOURS.length + 1);
    const rows = (await readScreen(page)).rows.map((r) => r.text);
    // Rows 9 to 11 as the native program's lines 9 to 11: the rejected text,
    // an untouched row, the message; the prompt again on row 12.
    assert.equal(native.lines[10], REDO);
    assert.deepEqual(rows.slice(8, 11), native.lines.slice(8, 11).map((l) => l.padEnd(80, ' ')));
    assert.equal(rows[11], HOURS.padEnd(80, ' '));
    await page.close();
  });

  const breaks = [['Ctrl+C', 'Control+KeyC'], ['Ctrl+Pause', 'Control+Pause']];
  for (const [name, chord] of breaks) {
    test(`${name} breaks: "*Break*" after the typed text, the key wait, the end`, async () => {
      const { page } = await openPage();
      await page.keyboard.type('12');
      await waitForEntry(page, 9, HOURS + '12', HOURS.length + 3);
      await press(page, chord);
      // The key wait's text shows during the program's pause before it
      // waits (the keys typed then are thrown away), not only at the wait.
      const waitingWhenShown = await page.waitForFunction((text) => {
        const screen = document.getElementById('screen');
        return screen.textContent.includes(text) && { waiting: screen.dataset.waitingForKey === 'yes' };
      }, { polling: 'mutation', timeout: 20000 }, KEY_WAIT).then((h) => h.jsonValue());
      assert.deepEqual(waitingWhenShown, { waiting: false }, 'the text before the pause is drawn');
      const screen = await readScreen(page);
      assert.equal(screen.rows[8].text, (HOURS + '12' + BREAK).padEnd(80, ' '));
      assert.equal(screen.rows[9].text, KEY_WAIT.padEnd(80, ' '));
      // The mark and the key wait in light grey, after the entry's yellow.
      assert.deepEqual(screen.rows[8].attributes.slice(HOURS.length, HOURS.length + 9),
        [0x0E, 0x0E, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07]);
      await waitForKeyWait(page);
      await page.keyboard.press('KeyQ');
      await waitForEnd(page);
      assert.equal((await readScreen(page)).exitCode, '0');
      await page.close();
    });
  }
});

describe('the line editor', () => {
  // Keys at the hours entry, then ENTER; the row's text after the prompt and
  // the cells a longer text left blanked. The degrees come from the native
  // program given the text that was accepted.
  const editing = [
    ['insert in the middle', ['1', '2', '3', '4', 'ArrowLeft', 'ArrowLeft', 'Insert', '9'], '12934', 0],
    ['overwrite in the middle', ['1', '2', '3', '4', 'ArrowLeft', 'ArrowLeft', '9'], '1294', 0],
    ['Home then Del', ['1', '2', '3', '4', 'Home', 'Delete'], '234', 1],
    ['insert at Home then End', ['1', '2', '3', '4', 'Home', 'Insert', '5', 'End', '6'], '512346', 0],
    ['Backspace deletes left', ['1', '2', '3', '4', 'Backspace'], '123', 1],
    ['Ctrl+H is Backspace', ['1', '2', '3', '4', 'ArrowLeft', 'Control+KeyH'], '124', 1],
    ['Ctrl+Left to the word start', ['1', '2', ' ', '3', '4', 'Control+ArrowLeft', 'Delete'], '12 4', 1],
    ['Ctrl+Right to the next word', ['1', '2', ' ', '3', '4', 'Home', 'Control+ArrowRight', '5'], '12 54', 0],
    ['Tab to the next stop', ['1', 'Tab', '2'], '1       2', 0],
    ['Ctrl+End erases to the end', ['1', '2', '3', '4', 'Home', 'ArrowRight', 'Control+End', '5'], '15', 2],
    ['Esc erases the line', ['9', '9', 'Escape', '7'], '7', 0],
    // NumLock off: the keypad's cursor keys; with Shift its digits.
    ['keypad keys', ['1', '2', '3', 'Numpad4', 'Numpad4', 'Numpad1', 'Shift+Numpad9'], '1239', 0],
  ];
  for (const [name, keys, line, blanked] of editing) {
    test(name, async () => {
      const { page } = await openPage();
      for (const k of keys) {
        if (k.length === 1) await page.keyboard.type(k);
        else await press(page, k);
      }
      await page.keyboard.press('Enter');
      await answer(page, 10, MINUTES, '0');
      await answer(page, 11, SECONDS, '0');
      await answer(page, 21, FINISH, '');
      await waitForEnd(page);
      const rows = (await readScreen(page)).rows.map((r) => r.text);
      const native = nativeRun([line, '0', '0', '']);
      assert.equal(rows[8], (HOURS + line + ' '.repeat(blanked)).padEnd(80, ' '));
      assert.equal(rows[15], native.lines.find((l) => l.startsWith('          Degrees')).padEnd(80, ' '));
      await page.close();
    });
  }

  // Typed between a 5 and a 6: the line stays 56; only the beep group rings.
  // (Shift+Tab and F12 are the browser's outside full screen: they are
  // checked there, with the other keys the browser keeps.)
  const inert = [['ArrowUp', 1], ['PageDown', 1], ['Alt+KeyA', 1], ['Control+Home', 1],
    ['F1', 0]];
  for (const [chord, bells] of inert) {
    test(`${chord} leaves the line as it was (${bells} bell)`, async () => {
      const { page } = await openPage();
      await page.keyboard.type('5');
      await waitForEntry(page, 9, HOURS + '5', HOURS.length + 2);
      await press(page, chord);
      await page.keyboard.type('6');
      await waitForEntry(page, 9, HOURS + '56', HOURS.length + 3);
      const screen = await readScreen(page);
      assert.equal(screen.rows[8].text, (HOURS + '56').padEnd(80, ' '));
      assert.equal(screen.bells, bells);
      await page.close();
    });
  }

  test('Ctrl+T shows the key line on the bottom row and blanks it again', async () => {
    const keyLine = '1       2       3       4       5       6       7       8       9       10      ';
    const { page } = await openPage();
    await page.keyboard.type('4');
    await press(page, 'Control+KeyT');
    await page.waitForFunction((t) => document.querySelector('#screen .row[data-row="25"]').textContent === t,
      { polling: 'mutation', timeout: 20000 }, keyLine);
    let screen = await readScreen(page);
    assert.deepEqual(screen.rows[24].attributes, new Array(80).fill(0x0E));
    assert.deepEqual([screen.cursor.row, screen.cursor.column], [9, HOURS.length + 2]);
    await press(page, 'Control+KeyT');
    await page.waitForFunction(() => document.querySelector('#screen .row[data-row="25"]').textContent.trim() === '',
      { polling: 'mutation', timeout: 20000 });
    screen = await readScreen(page);
    assert.equal(screen.rows[8].text, (HOURS + '4').padEnd(80, ' '));
    await page.close();
  });
});

describe('the page\'s settings', () => {
  test('full screen with the whole keyboard: the keys still reach the program', async () => {
    const { page } = await openPage();
    await page.click('#whole-keyboard');
    await page.waitForFunction(() => document.getElementById('screen').dataset.wholeKeyboard === 'yes' ||
      document.getElementById('status').textContent !== '', { polling: 'mutation', timeout: 20000 });
    assert.equal(await page.$eval('#status', (s) => s.textContent), '');
    assert.equal(await page.evaluate(() => document.fullscreenElement === document.documentElement), true);
    await page.keyboard.type('7');
    await press(page, 'Control+KeyT');
    await page.waitForFunction(() => document.querySelector('#screen .row[data-row="25"]').textContent.startsWith('1       2'),
      { polling: 'mutation', timeout: 20000 });
    await waitForEntry(page, 9, HOURS + '7', HOURS.length + 2);
    await page.close();
  });

  test('NO87 from the address: its text first, the same results', async () => {
    const environment = { NO87: 'coprocessor off' };
    const native = nativeRun(['1.5', '0', '0', ''], environment);
    assert.equal(native.lines[0], 'coprocessor off');
    const { page } = await openPage('?NO87=coprocessor%20off');
    const firstFrame = await page.evaluate(() => window.frames_[0][0]);
    assert.equal(firstFrame, native.lines[0].padEnd(80, ' '), 'the text on the screen before the dialogue');
    await runDialogue(page, '1.5', '0', '0');
    await answer(page, 21, FINISH, '');
    await waitForEnd(page);
    const rows = (await readScreen(page)).rows.map((r) => r.text);
    const results = native.lines.filter((l) => /^ {10}(Degrees|Minutes\(a\)|Seconds\(a\))/.test(l));
    assert.deepEqual(rows.slice(15, 18), results.map((l) => l.padEnd(80, ' ')));
    await page.close();
  });

  test('40 columns: the long texts wrap', async () => {
    const page = await chromium.browser.newPage();
    await page.goto(site.url + '?columns=40');
    await page.waitForFunction(() => document.getElementById('screen').dataset.cursorShape === 'underline',
      { polling: 'mutation', timeout: 20000 });
    const screen = await readScreen(page);
    assert.equal(screen.width, 40);
    assert.deepEqual(screen.rows.slice(3, 5).map((r) => r.text),
      ['          LONGITUDE CONVERSION HOURS TO ', 'DEGREES'.padEnd(40, ' ')]);
    await page.close();
  });
});
