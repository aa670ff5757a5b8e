// The page as its users meet it, in headless Chromium with real key and
// touch events: any window size, a phone's keyboard, copy and paste, the
// results kept after the end, leaving mid-run, the browser's own keys,
// keys typed while loading, screen readers, the page opened from a file,
// the console and the memory over many runs.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import {
  chromiumServing, press, prompts, readScreen, waitForEnd, waitForEntry, waitForKeyWait, waitForText,
} from './page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const DATA = join(root, 'tests/e2e/data');
const { HOURS, MINUTES, SECONDS, FINISH } = prompts(DATA);
const TITLE = 'LONGITUDE CONVERSION HOURS TO DEGREES';
// The accessibility rules engine, run inside the page.
const AXE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const lab = chromiumServing(WEB_DIR);

// A page with everything that would be a fault on it collected: console
// errors, uncaught exceptions, refused requests, policy violations.
async function newPage(viewport = { width: 1366, height: 768 }) {
  const page = await lab.chromium.browser.newPage();
  // Every request here reaches the server (a test holds the module back):
  // the service worker's answers have tests of their own.
  await page.setBypassServiceWorker(true);
  await page.setViewport(viewport);
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`exception: ${e}`));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error(`policy violation: ${e.violatedDirective}`);
    });
  });
  return { page, problems };
}

async function openPage(query = '', viewport) {
  const { page, problems } = await newPage(viewport);
  await page.goto(lab.site.url + query);
  if (query.includes('columns=40')) {
    // The long texts wrap there: the first prompt comes lower.
    await page.waitForFunction(() => document.getElementById('screen').dataset.cursorShape === 'underline',
      { polling: 'mutation', timeout: 20000 });
  } else {
    await waitForEntry(page, 9, HOURS, HOURS.length + 1);
  }
  return { page, problems };
}

// A dead key (a German layout's acute), then the letter's key event during
// the composition and its committed text: é.
async function typeAcuteE(cdp) {
  const dead = { code: 'Equal', key: 'Dead', windowsVirtualKeyCode: 187 };
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...dead });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...dead });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', code: 'KeyE', key: 'e', windowsVirtualKeyCode: 69 });
  await cdp.send('Input.insertText', { text: '\u00E9' });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', code: 'KeyE', key: 'e', windowsVirtualKeyCode: 69 });
}

async function answer(page, row, promptText, typed) {
  await waitForEntry(page, row, promptText, promptText.length + 1);
  await page.keyboard.type(typed);
  await page.keyboard.press('Enter');
}

const rowText = async (page, row) => (await readScreen(page)).rows[row - 1].text.trimEnd();

describe('the screen fits the window', () => {
  const windows = [
    ['a phone, by touch', { width: 390, height: 844, isMobile: true, hasTouch: true }],
    ['a laptop', { width: 1366, height: 768 }],
    ['a small window', { width: 700, height: 420 }],
    ['a 4K screen', { width: 3840, height: 2160 }],
  ];
  for (const [name, viewport] of windows) {
    for (const columns of [80, 40]) {
      test(`${name} (${viewport.width} x ${viewport.height}), ${columns} columns`, async () => {
        const { page, problems } = await openPage(columns === 40 ? '?columns=40' : '', viewport);
        const box = await page.evaluate(() => {
          const rect = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
          const rows = [...document.querySelectorAll('#screen .row')];
          const cursor = document.getElementById('cursor');
          return {
            screen: rect(document.getElementById('screen-box')),
            firstRow: rect(rows[0]), lastRow: rect(rows[rows.length - 1]),
            cursor: rect(cursor), controls: rect(document.getElementById('controls')),
            view: { width: window.innerWidth, height: window.innerHeight },
            fontSize: parseFloat(getComputedStyle(rows[0]).fontSize),
          };
        });
        const { screen, view } = box;
        const inside = (r, what) => {
          assert.ok(r.left >= 0 && r.top >= 0 && r.right <= view.width + 0.5 && r.bottom <= view.height + 0.5,
            `${what} ${JSON.stringify(r)} inside the view ${JSON.stringify(view)}`);
        };
        inside(screen, 'the screen');
        inside(box.cursor, "the cursor's cell");
        inside(box.controls, 'the controls');
        const ratio = screen.width / screen.height;
        assert.ok(Math.abs(ratio / (4 / 3) - 1) < 0.02, `4:3 within 2%: ${ratio}`);
        // The largest such box: it meets the window's width or the room
        // above the controls.
        assert.ok(screen.width >= view.width - 17 || screen.bottom >= box.controls.top - 17,
          `as large as the window lets it be: ${JSON.stringify(box)}`);
        // The 25 rows fill the box from top to bottom, the columns (twice as
        // wide in 40 columns) from left to right: the text's own size.
        assert.ok(Math.abs(box.lastRow.bottom - screen.bottom) < 1, 'the rows fill the height');
        assert.ok(Math.abs(box.firstRow.width - screen.width) / screen.width < 0.02,
          `the columns fill the width: ${box.firstRow.width} of ${screen.width}`);
        assert.ok(box.fontSize > screen.width / 80, `the font follows the size: ${box.fontSize}px`);
        assert.deepEqual(problems, []);
        await page.close();
      });
    }
  }

  test('a window made smaller keeps the screen in it', async () => {
    const { page } = await openPage();
    await page.setViewport({ width: 500, height: 300 });
    await page.waitForFunction(() => document.getElementById('screen-box').getBoundingClientRect().bottom <= 300,
      { polling: 'raf', timeout: 20000 });
    const rect = await page.$eval('#screen-box', (e) => e.getBoundingClientRect().toJSON());
    assert.ok(rect.right <= 500 && rect.bottom <= 300);
    await page.close();
  });
});

describe('phones type', () => {
  test('a tap focuses a text input; its text and the PC key row reach the entry', async () => {
    const { page } = await openPage('', { width: 390, height: 844, isMobile: true, hasTouch: true });
    await page.evaluate(() => document.activeElement.blur());
    const box = await page.$eval('#screen-box', (e) => e.getBoundingClientRect().toJSON());
    await page.touchscreen.tap(box.left + box.width / 2, box.top + box.height / 2);
    const focused = await page.evaluate(() => ({ tag: document.activeElement.tagName, id: document.activeElement.id }));
    assert.deepEqual(focused, { tag: 'TEXTAREA', id: 'keyboard' });
    // What a phone's keyboard commits is text, not key events.
    const cdp = await page.createCDPSession();
    await cdp.send('Input.insertText', { text: '123' });
    await waitForEntry(page, 9, HOURS + '123', HOURS.length + 4);
    // Its backspace comes as an input event without a key.
    await page.$eval('#keyboard', (input) => input.dispatchEvent(new InputEvent('beforeinput',
      { inputType: 'deleteContentBackward', bubbles: true, cancelable: true })));
    await waitForEntry(page, 9, HOURS + '12', HOURS.length + 3);
    // The row of PC keys: shown on a touch screen; its ENTER accepts the line.
    assert.equal(await page.$eval('#touch-keys', (e) => getComputedStyle(e).display), 'flex');
    const enter = await page.$('#touch-keys button[data-code="Enter"]');
    await enter.tap();
    await waitForEntry(page, 10, MINUTES, MINUTES.length + 1);
    assert.equal(await rowText(page, 9), HOURS + '12');
    await page.close();
  });

  test('the key row is not shown without a touch screen', async () => {
    const { page } = await openPage();
    assert.equal(await page.$eval('#touch-keys', (e) => getComputedStyle(e).display), 'none');
    await page.close();
  });
});

describe('the results are never lost by accident', () => {
  async function finish(page) {
    await answer(page, 9, HOURS, '23');
    await answer(page, 10, MINUTES, '59');
    await answer(page, 11, SECONDS, '59.99');
    await waitForEntry(page, 21, FINISH, FINISH.length + 1);
  }

  test('a held Enter and a second Enter after the end leave the results', async () => {
    const { page, problems } = await openPage();
    await finish(page);
    await page.keyboard.down('Enter');
    await waitForEnd(page);
    const results = (await readScreen(page)).rows.map((r) => r.text);
    for (let i = 0; i < 5; i++) await page.keyboard.down('Enter');  // the key's repeats
    await page.keyboard.up('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Space');
    const screen = await readScreen(page);
    assert.equal(screen.state, 'ended');
    assert.deepEqual(screen.rows.map((r) => r.text), results);
    assert.match(results[15], /Degrees \.+ +359/);
    // The way to run again by keys: Tab to the button, then a fresh Enter.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'again');
    await page.keyboard.press('Enter');
    await waitForEntry(page, 9, HOURS, HOURS.length + 1);
    assert.equal(await rowText(page, 16), '');
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('leaving mid-entry asks first; after the end it does not', async () => {
    const { page } = await openPage();
    await page.keyboard.type('12');
    await waitForEntry(page, 9, HOURS + '12', HOURS.length + 3);
    // The browser either asks (a dialog) or closes the page.
    const asked = new Promise((resolveAsked) => {
      page.once('dialog', async (dialog) => {
        const type = dialog.type();
        await dialog.dismiss();
        resolveAsked(type);
      });
      page.once('close', () => resolveAsked('closed without asking'));
    });
    await page.close({ runBeforeUnload: true });
    assert.equal(await asked, 'beforeunload');
    // The page stays, with the entry.
    assert.equal(await rowText(page, 9), HOURS + '12');
    await press(page, 'Control+KeyC');
    await waitForKeyWait(page);
    await page.keyboard.press('KeyQ');
    await waitForEnd(page);
    const keeps = await page.evaluate(() => window.dispatchEvent(new Event('beforeunload', { cancelable: true })));
    assert.equal(keeps, true, 'no question once the program has ended');
    await page.close();
  });
});

describe('copy and paste as in a terminal emulator', () => {
  async function selectRow(page, row) {
    await page.evaluate((r) => {
      const range = document.createRange();
      range.selectNodeContents(document.querySelector(`#screen .row[data-row="${r}"]`));
      window.getSelection().removeAllRanges();
      window.getSelection().addRange(range);
    }, row);
  }

  for (const chord of ['Control+KeyC', 'Control+Shift+KeyC']) {
    test(`${chord} with a selection copies it and does not break`, async () => {
      const { page, problems } = await openPage();
      await lab.chromium.browser.defaultBrowserContext().overridePermissions(lab.site.url.replace(/\/$/, ''),
        ['clipboard-read', 'clipboard-sanitized-write']);
      await page.keyboard.type('12');
      await waitForEntry(page, 9, HOURS + '12', HOURS.length + 3);
      await selectRow(page, 4);
      await press(page, chord);
      const copied = await page.evaluate(() => navigator.clipboard.readText());
      assert.equal(copied, `          ${TITLE}`);
      // No break: the entry goes on.
      await page.evaluate(() => window.getSelection().removeAllRanges());
      await page.keyboard.type('3');
      await page.keyboard.press('Enter');
      await waitForEntry(page, 10, MINUTES, MINUTES.length + 1);
      const screen = await readScreen(page);
      assert.equal(screen.rows[8].text.trimEnd(), HOURS + '123');
      assert.ok(!screen.rows.some((r) => r.text.includes('*Break*')));
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('a paste types its text, a line end as ENTER', async () => {
    const { page } = await openPage();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '23\r\n59\n');
      document.getElementById('keyboard').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await waitForEntry(page, 11, SECONDS, SECONDS.length + 1);
    assert.equal(await rowText(page, 9), HOURS + '23');
    assert.equal(await rowText(page, 10), MINUTES + '59');
    await page.close();
  });

  test('a long paste refused run after run sounds one bell, as the terminal rings them in one write', async () => {
    const { page } = await openPage();
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '7'.repeat(5000));
      document.getElementById('keyboard').dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }));
    });
    // 15 runs of 16 fit the line of 255; the 297 full runs after them are
    // refused whole, all in the one batch before the program waits, and the
    // last 8 characters fit.
    await waitForEntry(page, 12, '7'.repeat(34), 35);
    const screen = await readScreen(page);
    assert.equal(screen.rows[8].text, HOURS + '7'.repeat(80 - HOURS.length));
    assert.equal(screen.rows[11].text.trimEnd(), '7'.repeat(34));
    assert.equal(screen.bells, 1);
    // The next refused key is a batch of its own.
    await page.keyboard.press('ArrowUp');
    await page.waitForFunction(() => document.getElementById('screen').dataset.bells === '2',
      { polling: 'mutation', timeout: 20000 });
    await page.close();
  });

  test('Shift+Insert and Ctrl+Shift+V paste through the browser, not as PC keys', async () => {
    const { page } = await openPage();
    await lab.chromium.browser.defaultBrowserContext().overridePermissions(lab.site.url.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-sanitized-write']);
    await page.evaluate(() => navigator.clipboard.writeText('7'));
    await page.keyboard.type('5');
    await press(page, 'Shift+Insert');
    await press(page, 'Control+Shift+KeyV');
    await page.keyboard.type('6');
    await waitForEntry(page, 9, HOURS + '5776', HOURS.length + 5);
    const screen = await readScreen(page);
    assert.equal(screen.cursor.shape, 'underline', 'still in overwrite mode: no Ins');
    assert.equal(screen.rows[8].text.trimEnd(), HOURS + '5776', 'no Ctrl-V typed');
    await page.close();
  });
});

describe('the browser\'s keys and the way out', () => {
  // Whether the page left the key to the browser (its default not prevented).
  async function leftToBrowser(page, chord) {
    await page.evaluate(() => {
      window.defaults_ = [];
      window.addEventListener('keydown', (e) => window.defaults_.push(!e.defaultPrevented), { once: false });
    });
    await press(page, chord);
    return page.evaluate(() => window.defaults_[window.defaults_.length - 1]);
  }

  for (const chord of ['Control+Minus', 'Control+Equal', 'Control+Digit0', 'Control+KeyL', 'Alt+KeyD', 'F3']) {
    test(`${chord} reaches the browser`, async () => {
      const { page } = await openPage();
      await page.keyboard.type('5');
      await waitForEntry(page, 9, HOURS + '5', HOURS.length + 2);
      assert.equal(await leftToBrowser(page, chord), true);
      await page.keyboard.type('6');
      await waitForEntry(page, 9, HOURS + '56', HOURS.length + 3);
      assert.equal((await readScreen(page)).bells, 0);
      await page.close();
    });
  }

  // Ctrl with the key that types "-" or "+" in the layout: the browser's
  // zoom wherever the key sits.
  const layouts = [
    ['German Ctrl+"-"', { code: 'Slash', key: '-', windowsVirtualKeyCode: 189 }],
    ['French Ctrl+"-"', { code: 'Digit6', key: '-', windowsVirtualKeyCode: 189 }],
    ['German Ctrl+"+"', { code: 'BracketRight', key: '+', windowsVirtualKeyCode: 187 }],
  ];
  for (const [name, key] of layouts) {
    test(`${name} reaches the browser: not taken, nothing sent, no bell`, async () => {
      const { page } = await openPage();
      await page.keyboard.type('5');
      await waitForEntry(page, 9, HOURS + '5', HOURS.length + 2);
      await page.evaluate(() => {
        window.defaults_ = [];
        window.addEventListener('keydown', (e) => window.defaults_.push(!e.defaultPrevented));
      });
      const cdp = await page.createCDPSession();
      await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', modifiers: 2, ...key });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', modifiers: 2, ...key });
      assert.deepEqual(await page.evaluate(() => window.defaults_), [true]);
      await page.keyboard.type('6');
      await waitForEntry(page, 9, HOURS + '56', HOURS.length + 3);
      assert.equal((await readScreen(page)).bells, 0);
      await page.close();
    });
  }

  test('Ctrl with the key that types "[" where a US keyboard has "-" (Dvorak) is the program\'s Esc', async () => {
    const { page } = await openPage();
    await page.keyboard.type('55');
    await waitForEntry(page, 9, HOURS + '55', HOURS.length + 3);
    await page.evaluate(() => {
      window.defaults_ = [];
      window.addEventListener('keydown', (e) => window.defaults_.push(!e.defaultPrevented));
    });
    const cdp = await page.createCDPSession();
    const key = { code: 'Minus', key: '[', windowsVirtualKeyCode: 219, modifiers: 2 };
    await cdp.send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...key });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    assert.deepEqual(await page.evaluate(() => window.defaults_), [false], 'taken by the program');
    await page.keyboard.type('6');
    await waitForEntry(page, 9, HOURS + '6 ', HOURS.length + 2);
    await page.close();
  });

  // Keys the browser needs that the program has no use for, or has on another
  // key: outside full screen the page leaves them alone (the test's own
  // listener, after the page's, then keeps the browser from reloading or
  // going back); in full screen they are the program's, which beeps, does
  // nothing or acts as the PC key would. Typed between a 5 and a 6.
  const browserKeys = [
    // chord, the line and the bells in full screen
    ['F5', '56', 0], ['Control+F5', '56', 1], ['Shift+F5', '56', 1], ['Shift+F3', '56', 1], ['Control+KeyR', '56', 0], ['Control+Shift+KeyR', '56', 0],
    ['Alt+ArrowLeft', '56', 0], ['Alt+ArrowRight', '56', 0], ['F11', '56', 0], ['F12', '56', 0],
    ['Control+Shift+KeyI', '5       6', 0], ['Control+PageUp', '56', 1], ['Control+PageDown', '56', 1],
    ['Shift+Tab', '56', 1],
  ];
  // Ctrl+R is the PC's Ins: in full screen it switches insert mode on.
  const insertKeys = ['Control+KeyR', 'Control+Shift+KeyR'];
  async function typeAround(page, chord) {
    await page.keyboard.type('5');
    await waitForEntry(page, 9, HOURS + '5', HOURS.length + 2);
    await page.evaluate(() => {
      window.defaults_ = [];
      window.addEventListener('keydown', (e) => {
        window.defaults_.push(!e.defaultPrevented);
        e.preventDefault();
      });
    });
    await press(page, chord);
    const left = await page.evaluate(() => window.defaults_[window.defaults_.length - 1]);
    await page.evaluate(() => document.getElementById('keyboard').focus());
    await page.keyboard.type('6');
    return left;
  }
  for (const [chord, line, bells] of browserKeys) {
    test(`${chord} is the browser's outside full screen and the program's in it`, async () => {
      const { page } = await openPage();
      assert.equal(await typeAround(page, chord), true, 'left to the browser');
      await waitForEntry(page, 9, HOURS + '56', HOURS.length + 3);
      let screen = await readScreen(page);
      assert.deepEqual([screen.bells, screen.cursor.shape], [0, 'underline'], 'nothing reached the program');
      await page.close();

      const whole = (await openPage()).page;
      await whole.click('#whole-keyboard');
      await whole.waitForFunction(() => document.getElementById('screen').dataset.wholeKeyboard === 'yes',
        { polling: 'mutation', timeout: 20000 });
      assert.equal(await typeAround(whole, chord), false, 'taken by the program');
      await waitForEntry(whole, 9, HOURS + line, HOURS.length + line.length + 1);
      screen = await readScreen(whole);
      assert.equal(screen.rows[8].text.trimEnd(), HOURS + line);
      assert.equal(screen.bells, bells);
      assert.equal(screen.cursor.shape, insertKeys.includes(chord) ? 'block' : 'underline');
      await whole.close();
    });
  }

  test('in full screen with the whole keyboard the same key is the program\'s', async () => {
    const { page } = await openPage();
    await page.click('#whole-keyboard');
    await page.waitForFunction(() => document.getElementById('screen').dataset.wholeKeyboard === 'yes',
      { polling: 'mutation', timeout: 20000 });
    assert.equal(await leftToBrowser(page, 'Control+Minus'), false);
    await page.waitForFunction(() => document.getElementById('screen').dataset.bells === '1',
      { polling: 'mutation', timeout: 20000 });
    await page.close();
  });

  test('F6 leaves the screen, as the page says; a click comes back', async () => {
    const { page } = await openPage();
    assert.match(await page.$eval('#hint', (e) => e.textContent), /F6 leaves the screen/);
    assert.equal(await page.$eval('#screen-box', (e) => getComputedStyle(e).outlineStyle), 'solid',
      'a visible focus outline');
    await page.keyboard.press('F6');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'whole-keyboard');
    assert.equal(await page.$eval('#screen-box', (e) => getComputedStyle(e).outlineStyle), 'none');
    // Tab now moves on through the page, as anywhere else.
    await press(page, 'Shift+Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'whole-keyboard');
    await page.click('#screen-box');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    await page.keyboard.type('7');
    await waitForEntry(page, 9, HOURS + '7', HOURS.length + 2);
    await page.close();
  });
});

describe('every layout', () => {
  test('the German keypad\'s decimal key types a comma', async () => {
    const { page } = await openPage();
    const cdp = await page.createCDPSession();
    const key = { code: 'NumpadDecimal', key: ',', text: ',', windowsVirtualKeyCode: 110, location: 3 };
    await page.keyboard.type('1');
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', ...key });
    await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    await page.keyboard.type('5');
    await waitForEntry(page, 9, HOURS + '1,5', HOURS.length + 4);
    await page.close();
  });

  test('a dead key and its letter type the composed character; so does an input method', async () => {
    const { page } = await openPage();
    const cdp = await page.createCDPSession();
    await typeAcuteE(cdp);
    await waitForEntry(page, 9, HOURS + '\u00E9', HOURS.length + 2);
    // An input method: what it composes is not typed until it is committed.
    await cdp.send('Input.imeSetComposition', { text: '\u00FC', selectionStart: 1, selectionEnd: 1 });
    await cdp.send('Input.insertText', { text: '\u00FC' });
    await waitForEntry(page, 9, HOURS + '\u00E9\u00FC', HOURS.length + 3);
    await page.close();
  });
});

describe('keys typed while the module loads', () => {
  test('arrive in order once it runs; the page shows that it loads', async () => {
    const { page, problems } = await newPage();
    await page.setRequestInterception(true);
    let release;
    const held = new Promise((resolveHeld) => { release = resolveHeld; });
    page.on('request', async (request) => {
      if (request.url().endsWith('/loncalc.wasm')) await held;
      request.continue();
    });
    await page.goto(lab.site.url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => document.getElementById('keyboard') === document.activeElement);
    const loading = await page.evaluate(() => ({
      state: document.getElementById('screen').dataset.state,
      status: document.getElementById('status').textContent,
    }));
    assert.deepEqual(loading, { state: 'loading', status: 'Loading the program\u2026' });
    await page.keyboard.type('42');
    await page.keyboard.press('Enter');
    await page.keyboard.type('7');
    release();
    await waitForEntry(page, 10, MINUTES + '7', MINUTES.length + 2);
    assert.equal(await rowText(page, 9), HOURS + '42');
    assert.deepEqual(problems, []);
    await page.close();
  });
});

// The focused element as the accessibility tree has it.
async function focusedNode(page) {
  const find = (node) => (node.focused ? node : (node.children || []).map(find).find(Boolean));
  const node = find(await page.accessibility.snapshot());
  return node && { role: node.role, name: node.name, description: node.description, value: node.value ?? '' };
}

const caretOf = (page) => page.$eval('#keyboard', (k) => [k.selectionStart, k.selectionEnd]);

describe('screen readers', () => {
  test('the focused text box says what it is, the prompt and F6; it holds the entry and the caret', async () => {
    const { page } = await openPage();
    const way = 'F6 leaves the screen; a click or tap on it comes back.';
    assert.deepEqual(await focusedNode(page),
      { role: 'textbox', name: 'Keys for the program', description: `HOURS. ${way}`, value: '' });
    await page.keyboard.type('12');
    await page.keyboard.press('Home');
    await waitForEntry(page, 9, HOURS + '12', HOURS.length + 1);
    assert.equal((await focusedNode(page)).value, '12');
    assert.deepEqual(await caretOf(page), [0, 0]);
    // An entry longer than its row wraps onto the next: the same line, the
    // caret where the cursor is, the prompt still the one before it.
    const long = '12' + '1'.repeat(58);
    await page.keyboard.press('End');
    await page.keyboard.type(long.slice(2));
    await press(page, 'Control+ArrowLeft');
    for (let i = 0; i < 3; i++) await page.keyboard.press('ArrowRight');
    await waitForEntry(page, 9, HOURS + long.slice(0, 80 - HOURS.length), HOURS.length + 4);
    assert.deepEqual(await focusedNode(page),
      { role: 'textbox', name: 'Keys for the program', description: `HOURS. ${way}`, value: long });
    assert.deepEqual(await caretOf(page), [3, 3]);
    await page.keyboard.press('Escape');
    await page.keyboard.type('1');
    await page.keyboard.press('Enter');
    await waitForEntry(page, 10, MINUTES, MINUTES.length + 1);
    assert.deepEqual(await focusedNode(page),
      { role: 'textbox', name: 'Keys for the program', description: `Minutes(t). ${way}`, value: '' });
    // The break's key wait has no entry: the box is empty, the wait is said.
    await page.keyboard.type('7');
    await press(page, 'Control+KeyC');
    await waitForKeyWait(page);
    assert.deepEqual(await focusedNode(page), { role: 'textbox', name: 'Keys for the program',
      description: `Hit any key to return to system. ${way}`, value: '' });
    await page.keyboard.press('KeyQ');
    await waitForEnd(page);
    assert.deepEqual(await focusedNode(page), { role: 'textbox', name: 'Keys for the program',
      description: `The program has ended (exit code 0). ${way}`, value: '' });
    await page.close();
  });

  test('no blank row is in the accessibility tree, nor one blanked again', async () => {
    const { page } = await openPage();
    const cdp = await page.createCDPSession();
    const assertTextsAreTheRows = async (when) => {
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      const texts = nodes.filter((n) => n.role?.value === 'StaticText' && !n.ignored).map((n) => n.name?.value ?? '');
      assert.deepEqual(texts.filter((t) => t.trim() === ''), [], `no blank text ${when}`);
      // The screen's rows in the tree are its rows with text, in order.
      const rows = (await readScreen(page)).rows.map((r) => r.text).filter((t) => t.trim() !== '');
      assert.deepEqual(texts.filter((t) => rows.includes(t)), rows, when);
    };
    await assertTextsAreTheRows('at the first prompt');
    // Ctrl-T shows the key line on the bottom row, the second blanks it.
    await press(page, 'Control+KeyT');
    await page.waitForFunction(() => document.querySelector('#screen .row[data-row="25"]').textContent.trim() !== '',
      { polling: 'mutation', timeout: 20000 });
    await assertTextsAreTheRows('with the key line');
    await press(page, 'Control+KeyT');
    await page.waitForFunction(() => document.querySelector('#screen .row[data-row="25"]').textContent.trim() === '',
      { polling: 'mutation', timeout: 20000 });
    await assertTextsAreTheRows('after the key line');
    await page.close();
  });

  test('after a rejected entry and the results, the live region says only the new lines', async () => {
    const { page } = await openPage();
    const said = () => page.$eval('#said', (e) => e.textContent);
    await answer(page, 9, HOURS, 'abc');
    await answer(page, 12, HOURS, '1');
    await answer(page, 13, MINUTES, '2');
    await answer(page, 14, SECONDS, '3');
    await waitForEntry(page, 24, FINISH, FINISH.length + 1);
    assert.equal(await said(), ['VALUE IN DEGREES, ARCMINUTES AND ARCSECONDS', 'Degrees ....... 15',
      'Minutes(a) .... 30', 'Seconds(a) .... 45', FINISH.trim()].join('\n'));
    // A rejected last entry scrolls the screen up: the lines that moved are
    // not new.
    await page.keyboard.type('x');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('#screen .row[data-row="23"]').textContent.startsWith('Redo'),
      { polling: 'mutation', timeout: 20000 });
    await waitForKeyWait(page);
    assert.equal(await said(), `Redo from start\n${FINISH.trim()}`);
    await page.close();
  });

  test('the title is one line of text, and a live region tells what the program writes', async () => {
    const { page } = await openPage();
    const cdp = await page.createCDPSession();
    const tree = async () => (await cdp.send('Accessibility.getFullAXTree')).nodes;
    const nodes = await tree();
    const texts = nodes.filter((n) => n.role?.value === 'StaticText').map((n) => n.name?.value ?? '');
    assert.ok(texts.some((t) => t.trim() === TITLE), 'the title as one text');
    assert.ok(!texts.some((t) => t.trim() === 'L'), 'no one-letter texts');
    const live = nodes.find((n) => n.properties?.some((p) => p.name === 'live' && p.value.value === 'polite') &&
      n.properties?.some((p) => p.name === 'atomic' || p.name === 'relevant' || p.name === 'live'));
    assert.ok(live, 'a polite live region');
    await answer(page, 9, HOURS, 'abc');
    await waitForEntry(page, 12, HOURS, HOURS.length + 1);
    const said = await page.$eval('#said', (e) => e.textContent);
    assert.equal(said, `Redo from start\n${HOURS.trim()}`);
    await page.keyboard.type('1');
    assert.equal(await page.$eval('#said', (e) => e.textContent), said, 'typing is not announced');
    await page.keyboard.press('Enter');
    // The rejected line took two rows: the prompts come two rows lower.
    await answer(page, 13, MINUTES, '2');
    await answer(page, 14, SECONDS, '3');
    await waitForText(page, FINISH);
    await waitForKeyWait(page);
    const results = await page.$eval('#said', (e) => e.textContent);
    assert.match(results, /VALUE IN DEGREES, ARCMINUTES AND ARCSECONDS\nDegrees \.+ +15\nMinutes\(a\) \.+ +30\nSeconds\(a\) \.+ +45\npress ENTER to finish/);
    await page.close();
  });
});

describe('the page against the accessibility rules (axe-core)', () => {
  const sizes = [
    ['a phone', { width: 390, height: 844, isMobile: true, hasTouch: true }],
    ['a laptop', { width: 1366, height: 768 }],
  ];
  // Every rule axe-core has for WCAG 2.2 A and AA and its best practices.
  async function violations(page) {
    await page.evaluate(AXE);  // evaluated by the test, not a script of the page: the policy stands
    return page.evaluate(async () => {
      const result = await window.axe.run(document, { resultTypes: ['violations'] });
      return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
    });
  }
  for (const [name, viewport] of sizes) {
    test(`no violation on ${name}, at the first prompt and after the end`, async () => {
      const { page, problems } = await openPage('', viewport);
      assert.deepEqual(await violations(page), [], 'at the first prompt');
      await press(page, 'Control+KeyC');
      await waitForKeyWait(page);
      await page.keyboard.press('KeyQ');
      await waitForEnd(page);
      assert.deepEqual(await violations(page), [], 'after the end, with "Run again"');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

describe('typed text is never lost without a sound', () => {
  // Committed text (an input method's, a phone keyboard's): the line it
  // leaves and the bells. A character code page 437 lacks is typed as its
  // compatible form (NFKC) when that has one, else it beeps; one that code
  // page 437 has is typed as it is.
  const texts = [
    ['full-width digits', '\uFF11\uFF12', '12', 0],
    ['a full-width point between digits', '1\uFF0E5', '1.5', 0],
    ['a ligature', '\uFB01', 'fi', 0],
    ['a one-half sign, which code page 437 has', '\u00BD', '\u00BD', 0],
    ['the euro sign, which has no form there', '\u20AC', '', 1],
    ['a digit, then a character with none', '7\u0142', '7', 1],
  ];
  for (const [name, text, line, bells] of texts) {
    for (const how of ['committed by an input method', 'inserted']) {
      test(`${name}, ${how}`, async () => {
        const { page } = await openPage();
        const cdp = await page.createCDPSession();
        if (how.startsWith('committed')) {
          await cdp.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
        }
        await cdp.send('Input.insertText', { text });
        await page.keyboard.type('9');
        await waitForEntry(page, 9, HOURS + line + '9', HOURS.length + Array.from(line).length + 2);
        assert.equal((await readScreen(page)).bells, bells);
        assert.equal(await page.$eval('#keyboard', (k) => k.value), line + '9', 'the box holds the entry');
        await page.close();
      });
    }
  }
});

describe('the keys stay with the text box', () => {
  test('after a click on the page\'s background', async () => {
    const { page } = await openPage();
    await page.mouse.click(3, 700);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    await page.keyboard.type('7');
    await waitForEntry(page, 9, HOURS + '7', HOURS.length + 2);
    await page.close();
  });

  test('after a selection with the mouse: it stays selected, copies, and keys and dead keys type', async () => {
    const { page } = await openPage();
    await lab.chromium.browser.defaultBrowserContext().overridePermissions(lab.site.url.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-sanitized-write']);
    // A drag across the title's row.
    const row = await page.$eval('#screen .row[data-row="4"]', (r) => r.getBoundingClientRect().toJSON());
    await page.mouse.move(row.left + 2, row.top + row.height / 2);
    await page.mouse.down();
    await page.mouse.move(row.right - 2, row.top + row.height / 2, { steps: 8 });
    await page.mouse.up();
    const selected = () => page.evaluate(() => window.getSelection().toString().trim());
    assert.equal(await selected(), TITLE);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    assert.equal(await page.$eval('#screen-box', (e) => getComputedStyle(e).outlineStyle), 'solid');
    await page.keyboard.type('7');
    await waitForEntry(page, 9, HOURS + '7', HOURS.length + 2);
    assert.equal(await selected(), TITLE, 'typing keeps the selection');
    await press(page, 'Control+KeyC');
    assert.equal((await page.evaluate(() => navigator.clipboard.readText())).trim(), TITLE);
    // A dead key, then its letter's composed text.
    const cdp = await page.createCDPSession();
    await typeAcuteE(cdp);
    await waitForEntry(page, 9, HOURS + '7\u00E9', HOURS.length + 3);
    assert.equal((await readScreen(page)).bells, 0);
    await page.close();
  });
});

describe('publishing', () => {
  const singlePage = [
    ['file://', () => pathToFileURL(join(WEB_DIR, 'loncalc-single.html')).href],
    ['a static server', () => `${lab.site.url}loncalc-single.html`],
  ];
  for (const [where, url] of singlePage) {
    test(`the single-file page works from ${where}`, async () => {
      const { page, problems } = await newPage();
      const requests = [];
      page.on('request', (r) => requests.push(r.url()));
      await page.goto(url());
      await waitForEntry(page, 9, HOURS, HOURS.length + 1);
      await answer(page, 9, HOURS, '1');
      await answer(page, 10, MINUTES, '0');
      await answer(page, 11, SECONDS, '0');
      await answer(page, 21, FINISH, '');
      await waitForEnd(page);
      assert.match(await rowText(page, 16), /Degrees \.+ +15$/);
      assert.deepEqual(requests, [url()], 'nothing fetched but the page');
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('the published page opened from file:// says how to serve it', async () => {
    const { page, problems } = await newPage();
    await page.goto(pathToFileURL(join(WEB_DIR, 'index.html')).href);
    await page.waitForFunction(() => document.getElementById('screen').dataset.state === 'needs-server',
      { polling: 'mutation', timeout: 20000 });
    assert.match(await page.$eval('#status', (e) => e.textContent), /web server.*python3 -m http\.server/);
    assert.deepEqual(problems, []);
    await page.close();
  });

  test('a whole run has no console error under the strict policy, which allows the page\'s two inline texts by their hashes and no other inline code', async () => {
    const { page, problems } = await openPage();
    await answer(page, 9, HOURS, '23');
    await answer(page, 10, MINUTES, '59');
    await answer(page, 11, SECONDS, '59.99');
    await answer(page, 21, FINISH, '');
    await waitForEnd(page);
    assert.deepEqual(problems, []);
    const { policy, scripts, styles } = await page.evaluate(() => ({
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
      scripts: [...document.querySelectorAll('script:not([src])')].map((e) => e.textContent),
      styles: [...document.querySelectorAll('style')].map((e) => e.textContent),
    }));
    const directive = (name) => (policy.match(new RegExp(`(?:^|; )${name} ([^;]*)`)) || [])[1]?.split(' ');
    const hash = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
    assert.equal(scripts.length, 1, 'one inline script: the first');
    assert.equal(styles.length, 1, 'one inline style sheet');
    assert.deepEqual(directive('script-src'), ["'self'", hash(scripts[0]), "'wasm-unsafe-eval'"]);
    assert.deepEqual(directive('style-src'), [hash(styles[0])]);
    assert.doesNotMatch(policy, /'unsafe-inline'|'unsafe-eval'|\*/);
    const refused = await page.evaluate(() => Promise.all(['style', 'script'].map((tag) => new Promise((resolveRefused) => {
      const seen = (e) => {
        if (!e.violatedDirective.startsWith(`${tag}-src`)) return;
        document.removeEventListener('securitypolicyviolation', seen);
        resolveRefused(e.violatedDirective);
      };
      document.addEventListener('securitypolicyviolation', seen);
      const element = document.createElement(tag);
      element.textContent = tag === 'style' ? 'body { color: red; }' : 'window.injected = true;';
      document.head.appendChild(element);
    }))));
    assert.match(refused[0], /^style-src/);
    assert.match(refused[1], /^script-src/);
    assert.equal(await page.evaluate(() => window.injected), undefined, 'the injected script did not run');
    await page.close();
  });

  test('the published page asks for two files before its first prompt: the script and the program', async () => {
    const { page, problems } = await openPage();
    const before = await page.evaluate(() => {
      const prompt = performance.getEntriesByName('loncalc-first-prompt')[0].startTime;
      return performance.getEntriesByType('resource').filter((r) => r.startTime < prompt)
        .map((r) => new URL(r.name).pathname.split('/').pop()).sort();
    });
    assert.deepEqual(before, ['loncalc.js', 'loncalc.wasm']);
    assert.deepEqual(problems, []);
    await page.close();
  });
});

describe('memory', () => {
  test('100 runs of "Run again" leave it as after the first, one module alive', async () => {
    const { page, problems } = await newPage();
    // Each module instance made, held weakly: the ones a collection leaves
    // are the ones still alive.
    await page.evaluateOnNewDocument(() => {
      window.instances_ = [];
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = async (...args) => {
        const made = await instantiate.apply(WebAssembly, args);
        window.instances_.push(new WeakRef(made.instance ?? made));
        return made;
      };
    });
    await page.goto(lab.site.url);
    await waitForEntry(page, 9, HOURS, HOURS.length + 1);
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable');
    const measure = async () => {
      await cdp.send('HeapProfiler.collectGarbage');
      const { metrics } = await cdp.send('Performance.getMetrics');
      const alive = await page.evaluate(() => window.instances_.filter((r) => r.deref()).length);
      const made = await page.evaluate(() => window.instances_.length);
      return { heap: metrics.find((m) => m.name === 'JSHeapUsedSize').value, alive, made };
    };
    const oneRun = async () => {
      await press(page, 'Control+KeyC');
      await waitForText(page, 'Hit any key to return to system');
      await waitForKeyWait(page);
      await page.keyboard.press('KeyQ');
      await waitForEnd(page);
      await page.click('#again');
      await waitForEntry(page, 9, HOURS, HOURS.length + 1);
    };
    await oneRun();
    const first = await measure();
    for (let run = 2; run <= 100; run++) await oneRun();
    const last = await measure();
    assert.deepEqual([first.made, last.made], [2, 101]);
    assert.deepEqual([first.alive, last.alive], [1, 1], 'one module instance alive');
    assert.ok(Math.abs(last.heap - first.heap) < 2 * 1024 * 1024,
      `JavaScript heap after the first run ${first.heap}, after 100 runs ${last.heap}`);
    assert.deepEqual(problems, []);
    await page.close();
  });
});
