// The page in the views its users have: zoomed by a pinch or by the
// browser, a phone with its keyboard open, a tiny window, a touch screen's
// targets and a wish for no motion. In headless Chromium with touch and
// device emulation.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromiumServing, prompts, waitForEnd, waitForEntry } from './page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const { HOURS, MINUTES, SECONDS, FINISH } = prompts(join(root, 'tests/e2e/data'));

const PHONE = { width: 390, height: 844, isMobile: true, hasTouch: true };
const LAPTOP = { width: 1366, height: 768 };

const lab = chromiumServing(WEB_DIR);

async function openPage(viewport) {
  const page = await lab.chromium.browser.newPage();
  await page.setViewport(viewport);
  const problems = [];
  page.on('pageerror', (e) => problems.push(`exception: ${e}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  await page.goto(lab.site.url);
  await waitForEntry(page, 9, HOURS, HOURS.length + 1);
  return { page, problems };
}

// The text's size as the eye meets it: device pixels of the screen's font.
function textSize(page) {
  return page.evaluate(() => parseFloat(getComputedStyle(document.querySelector('#screen .row')).fontSize) *
    window.visualViewport.scale * window.devicePixelRatio);
}

// Waits until the page has laid itself out again after a change of the view.
async function settled(page) {
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

describe('zoom enlarges the text', () => {
  const zooms = [
    ['a pinch to 2.5x on a phone', PHONE, 2, async (page, cdp) => {
      // The platform's own pinch (headless Chromium synthesizes no touch pinch).
      await cdp.send('Input.synthesizePinchGesture', { x: PHONE.width / 2, y: 200, scaleFactor: 2.5 });
      await page.waitForFunction(() => window.visualViewport.scale > 2.4, { timeout: 10000 });
    }],
    ['the page scaled 2x (as a zoom of the visual viewport)', LAPTOP, 1.8, async (page, cdp) => {
      await cdp.send('Emulation.setPageScaleFactor', { pageScaleFactor: 2 });
      await page.waitForFunction(() => window.visualViewport.scale > 1.9, { timeout: 10000 });
    }],
    ['browser zoom 200% on a laptop (half the CSS pixels, twice the density)', LAPTOP, 1.8, async (page) => {
      await page.setViewport({ width: LAPTOP.width / 2, height: LAPTOP.height / 2, deviceScaleFactor: 2 });
      await page.waitForFunction(() => window.devicePixelRatio === 2 && window.innerWidth === 683);
    }],
  ];
  for (const [name, viewport, factor, zoom] of zooms) {
    test(`${name}: at least ${factor}x larger`, async () => {
      const { page, problems } = await openPage(viewport);
      const cdp = await page.createCDPSession();
      const before = await textSize(page);
      await zoom(page, cdp);
      await settled(page);
      const after = await textSize(page);
      assert.ok(after >= before * factor, `${before.toFixed(1)} to ${after.toFixed(1)} device px`);
      // The entry still works, and the line being edited is in view.
      await page.keyboard.type('12');
      await waitForEntry(page, 9, HOURS + '12', HOURS.length + 3);
      await assertCursorRowInView(page);
      assert.deepEqual(problems, []);
      await page.close();
    });
  }

  test('zooming back out gives the screen its size again', async () => {
    const { page } = await openPage(LAPTOP);
    const before = await textSize(page);
    await page.setViewport({ width: LAPTOP.width / 2, height: LAPTOP.height / 2, deviceScaleFactor: 2 });
    await page.waitForFunction(() => window.devicePixelRatio === 2);
    await settled(page);
    await page.setViewport({ ...LAPTOP, deviceScaleFactor: 1 });
    await page.waitForFunction(() => window.devicePixelRatio === 1);
    await settled(page);
    assert.ok(Math.abs(await textSize(page) / before - 1) < 0.02);
    const scrolls = await page.$eval('#screen-box', (box) => box.classList.contains('scrolls'));
    assert.equal(scrolls, false, 'the whole screen in view again');
    await page.close();
  });
});

// Every control's box, the screen's box and the cursor's row, each inside
// the window (the layout viewport).
function layout(page) {
  return page.evaluate(() => {
    const rect = (e) => e.getBoundingClientRect().toJSON();
    const shown = (e) => e.offsetParent !== null && !e.hidden;
    const controls = [...document.querySelectorAll('#controls > *, #touch-keys button')].filter(shown)
      .filter((e) => e.textContent.trim() !== '')
      .map((e) => ({ what: e.id || e.textContent.trim(), ...rect(e) }));
    const screen = document.getElementById('screen');
    const row = screen.querySelector(`.row[data-row="${screen.dataset.cursorRow}"]`);
    return {
      view: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
      page: { width: document.documentElement.scrollWidth, height: document.documentElement.scrollHeight },
      box: rect(document.getElementById('screen-box')), row: row && rect(row), controls,
      cell: rect(document.getElementById('cursor')),
      fontSize: parseFloat(getComputedStyle(screen.querySelector('.row')).fontSize),
    };
  });
}

function assertInside(outer, inner, what) {
  assert.ok(inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 &&
    inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5,
  `${what} ${JSON.stringify(inner)} inside ${JSON.stringify(outer)}`);
}

// The row may be wider than the box (a zoomed screen): its height and the
// cursor's cell are in view.
function assertCursorInView(seen, moment) {
  const { box, row, cell } = seen;
  assertInside(box, { left: box.left, right: box.right, top: row.top, bottom: row.bottom }, `${moment}: the cursor's row`);
  if (cell.width) assertInside(box, cell, `${moment}: the cursor`);
}

async function assertCursorRowInView(page) {
  assertCursorInView(await layout(page), 'after typing');
}

async function assertEverythingInside(page, moment) {
  const seen = await layout(page);
  const view = { left: 0, top: 0, right: seen.view.width, bottom: seen.view.height };
  assert.ok(seen.page.height <= seen.view.height && seen.page.width <= seen.view.width,
    `${moment}: the page needs no scrolling: ${JSON.stringify(seen.page)} in ${JSON.stringify(seen.view)}`);
  assertInside(view, seen.box, `${moment}: the screen`);
  for (const control of seen.controls) assertInside(view, control, `${moment}: ${control.what}`);
  assertCursorInView(seen, moment);
  return seen;
}

describe('short and tiny views keep the controls and the entry in the window', () => {
  const views = [
    ['a phone in landscape with its keyboard open', { width: 844, height: 210, isMobile: true, hasTouch: true }],
    ['a tiny window', { width: 320, height: 240 }],
    ['a phone in portrait with its keyboard open', { width: 390, height: 400, isMobile: true, hasTouch: true }],
  ];
  for (const [name, viewport] of views) {
    test(`${name} (${viewport.width} x ${viewport.height})`, async () => {
      const { page, problems } = await openPage(viewport);
      const first = await assertEverythingInside(page, 'at the first prompt');
      // Too short for a readable 4:3 screen: it takes the window's width.
      assert.ok(first.box.width >= viewport.width - 17, `the width used: ${JSON.stringify(first.box)}`);
      assert.ok(first.fontSize >= 6, `a font of ${first.fontSize}px`);
      // Each new prompt is kept in view as the dialogue moves down the screen.
      for (const [row, prompt, typed] of [[9, HOURS, '23'], [10, MINUTES, '59'], [11, SECONDS, '59.99']]) {
        await waitForEntry(page, row, prompt, prompt.length + 1);
        await page.keyboard.type(typed);
        await page.keyboard.press('Enter');
      }
      await waitForEntry(page, 21, FINISH, FINISH.length + 1);
      await assertEverythingInside(page, 'at the last prompt');
      // The end shows the status line and "Run again": the fit is redone.
      await page.keyboard.press('Enter');
      await waitForEnd(page);
      await settled(page);
      const end = await layout(page);
      const view = { left: 0, top: 0, right: end.view.width, bottom: end.view.height };
      for (const what of ['again', 'status', 'hint', 'whole-keyboard']) {
        const control = end.controls.find((c) => c.what === what);
        assert.ok(control, `${what} shown at the end`);
        assertInside(view, control, `at the end: ${what}`);
      }
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
});

describe('touch and motion', () => {
  test('on a touch screen every PC key and button is at least 44 x 44 CSS px', async () => {
    const { page } = await openPage(PHONE);
    await page.keyboard.type('1');
    const sizes = await page.$$eval('#touch-keys button, #controls button', (buttons) => buttons
      .filter((b) => !b.hidden).map((b) => ({ what: b.textContent, width: b.offsetWidth, height: b.offsetHeight })));
    assert.ok(sizes.length >= 12, JSON.stringify(sizes));
    for (const size of sizes) assert.ok(size.width >= 44 && size.height >= 44, JSON.stringify(size));
    await page.close();
  });

  const motions = [
    ['no preference: the cursor blinks', 'no-preference', true],
    ['reduced motion: the cursor stays shown', 'reduce', false],
  ];
  for (const [name, preference, blinks] of motions) {
    test(name, async () => {
      const page = await lab.chromium.browser.newPage();
      await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: preference }]);
      await page.setViewport(LAPTOP);
      await page.goto(lab.site.url);
      await waitForEntry(page, 9, HOURS, HOURS.length + 1);
      // The cursor's look sampled over more than one blink (0.457 s).
      const seen = await page.evaluate(async () => {
        const cursor = document.getElementById('cursor');
        const looks = new Set();
        const end = performance.now() + 1200;
        while (performance.now() < end) {
          looks.add(getComputedStyle(cursor).opacity);
          await new Promise((r) => setTimeout(r, 40));
        }
        return [...looks];
      });
      if (blinks) assert.deepEqual(seen.sort(), ['0', '1']);
      else assert.deepEqual(seen, ['1']);
      await page.close();
    });
  }
});
