// The page as a screen reader on Linux receives it: through AT-SPI, the
// platform's accessibility interface, read by our own reader registered as
// a screen reader (atspi_desktop.mjs, atspi_reader.py), in a browser window
// under an Xvfb of its own (LONCALC_ENGINE: firefox or chromium), typed with
// real X keys: the address in the address bar, then the entries. The
// focused text box's name and description (the prompt, F6), the entry and
// its caret in its text, no blank row, the title as one text, and what the
// live region says after each entry; in Firefox, what Orca says.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setTimeout as sleep } from 'node:timers/promises';

import { ENGINE, launchFirefox } from './engines.mjs';
import { describeNode, startDesktop, untilPage } from './atspi_desktop.mjs';
import { launch, prompts, readScreen, serve, waitForEntry, waitForKeyWait, waitForText } from './page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const { HOURS, MINUTES, SECONDS, FINISH } = prompts(join(root, 'tests/e2e/data'));
const DOCUMENT = 'loncalc: hours to degrees';  // the page's title
const TITLE = 'LONGITUDE CONVERSION HOURS TO DEGREES';
const WAY_OUT = 'F6 leaves the screen; a click or tap on it comes back.';

// Each engine's window on the desktop, the class its X window has. Chromium
// opens its pages to AT-SPI only when told to (a registered screen reader
// is not enough for its web content).
const ENGINES = {
  firefox: {
    windowClass: 'firefox',
    async start(env) {
      const browser = await launchFirefox({ headless: false, env });
      return { browser, close: () => browser.close() };
    },
  },
  chromium: {
    windowClass: 'chromium',
    start: (env) => launch({ headless: false, env, args: ['--force-renderer-accessibility'] }),
  },
};

let desktop, browser, closeBrowser, site, tab;
before(async () => {
  if (!ENGINES[ENGINE]) throw new Error(`no AT-SPI run for ${ENGINE}: firefox or chromium`);
  site = await serve(WEB_DIR);
  desktop = await startDesktop();
  ({ browser, close: closeBrowser } = await ENGINES[ENGINE].start(desktop.env));
  console.log(`engine: ${ENGINE} ${await browser.version()}`);
  await desktop.focusWindow(ENGINES[ENGINE].windowClass);
});
after(async () => {
  await closeBrowser?.();
  desktop?.close();
  site?.server.close();
});

const focusedOf = (nodes) => {
  const focused = nodes.filter((n) => n.focused);
  return focused.length === 1 ? focused[0] : null;
};
const withId = (nodes, id) => nodes.find((n) => n.attributes.id === id);

// The screen's rows as AT-SPI has them: the screen's children with text,
// each with the objects inside it (Chromium gives each its text's leaf).
function rowsOf(nodes) {
  const screen = nodes.findIndex((n) => n.attributes.id === 'screen');
  const rows = [];
  for (const n of nodes.slice(screen + 1)) {
    if (n.depth <= nodes[screen].depth) break;
    if (n.depth === nodes[screen].depth + 1) rows.push({ ...n, inside: [] });
    else rows.at(-1).inside.push(n);
  }
  return rows.filter((r) => r.text);
}

// A new tab, the page's address typed into its address bar and ENTER, as a
// user opens it; then the page's first prompt, and the text box focused as
// AT-SPI has it. The tab before it is closed without a question.
let visits = 0;
async function openPage() {
  visits += 1;
  const previous = tab;
  tab = await browser.newPage();
  tab.on('dialog', (dialog) => dialog.accept().catch(() => {}));
  await previous?.close();
  await tab.bringToFront();
  await desktop.key('ctrl+l');
  // The address bar has the focus before the address is typed (a screen
  // reader would take the letters typed on the page as its own keys).
  await untilFocus((focus) => focus.name !== undefined && focus.name !== 'Keys for the program' &&
    ['entry', 'combo box', 'text'].includes(focus.role), 'the address bar');
  await desktop.type(`${site.url}?visit=${visits}`);
  await desktop.key('Return');
  await waitForEntry(tab, 9, HOURS, HOURS.length + 1);
  return untilPage(desktop, DOCUMENT, 'the text box focused at the first prompt',
    (nodes) => focusedOf(nodes)?.description?.startsWith('HOURS'));
}

async function untilFocus(ok, what) {
  const end = Date.now() + 10000;
  let focus;
  while (!ok(focus = (await desktop.ask({ op: 'focus' })).focus)) {
    if (Date.now() > end) throw new Error(`the focus never reached ${what}: ${JSON.stringify(focus)}`);
    await sleep(50);
  }
}

// Types an entry with X keys once its prompt waits on `row`, then ENTER.
async function answer(row, prompt, typed) {
  await waitForEntry(tab, row, prompt, prompt.length + 1);
  if (typed) await desktop.type(typed);
  await desktop.key('Return');
}

describe(`what a screen reader receives through AT-SPI (${ENGINE})`, () => {
  test('the focused text box names the prompt and F6, holds the entry with its caret, follows the prompts', async () => {
    let nodes = await openPage();
    const box = focusedOf(nodes);
    assert.deepEqual({ role: box.role, name: box.name, description: box.description, text: box.text },
      { role: 'entry', name: 'Keys for the program', description: `HOURS. ${WAY_OUT}`, text: '' });
    assert.equal(box.attributes.id, 'keyboard');

    await desktop.type('12');
    await desktop.key('Home');
    // The box and the program's echo on the screen's row hold the same entry.
    await untilPage(desktop, DOCUMENT, '"12" in the text box, the caret at 0, and on the screen',
      (n) => focusedOf(n)?.text === '12' && focusedOf(n)?.caret === 0 &&
        rowsOf(n).some((r) => r.text.startsWith(`${HOURS}12 `)));
    await desktop.key('End');
    await untilPage(desktop, DOCUMENT, 'the caret at 2 after End', (n) => focusedOf(n)?.caret === 2);
    await desktop.key('Left');
    await untilPage(desktop, DOCUMENT, 'the caret at 1 after Left', (n) => focusedOf(n)?.caret === 1);

    await desktop.key('Return');
    nodes = await untilPage(desktop, DOCUMENT, 'the next prompt in the description',
      (n) => focusedOf(n)?.description === `Minutes(t). ${WAY_OUT}`);
    assert.equal(focusedOf(nodes).text, '', 'the new entry is empty');
    assert.equal(focusedOf(nodes).name, 'Keys for the program');
  });

  // No blank text anywhere, and the rows with text in the screen's order.
  async function assertRows(when) {
    const shown = (await readScreen(tab)).rows.map((r) => r.text.trimEnd()).filter((t) => t.trim() !== '');
    const nodes = await untilPage(desktop, DOCUMENT, `the screen's rows ${when}`,
      (all) => shown.every((t) => rowsOf(all).some((r) => r.text.trimEnd() === t)));
    const blank = nodes.filter((n) => [n.text, n.name].some((t) => t && /^[\s\u00A0]+$/.test(t)));
    assert.deepEqual(blank.map(describeNode), [], `no blank text ${when}`);
    assert.deepEqual(rowsOf(nodes).map((r) => r.text.trimEnd()), shown, `the rows ${when}`);
    return nodes;
  }

  test('no blank row is exposed, and the title is one text', async () => {
    const nodes = await openPage();
    await assertRows('at the first prompt');
    const titles = rowsOf(nodes).filter((r) => r.text.trim() === TITLE);
    assert.equal(titles.length, 1, 'the title as one row');
    assert.deepEqual(titles[0].inside.filter((n) => n.text !== titles[0].text).map(describeNode), [],
      'the title not cut into parts');
    // An entry longer than its row wraps onto the next; Esc takes it back,
    // and that row, blank again, is not exposed either.
    const long = '1'.repeat(80 - HOURS.length + 5);
    await desktop.type(long);
    await waitForEntry(tab, 10, '11111 ', 6);
    await assertRows('with the entry on two rows');
    await desktop.key('Escape');
    await waitForEntry(tab, 9, `${HOURS} `, HOURS.length + 1);
    await assertRows('after the entry was taken back');
    // A rejected entry takes rows; the results come below.
    await answer(9, HOURS, 'abc');
    await answer(12, HOURS, '1');
    await assertRows('after a rejected entry');
    await answer(13, MINUTES, '2');
    await answer(14, SECONDS, '3');
    await waitForText(tab, FINISH);
    await waitForKeyWait(tab);
    await assertRows('at the results');
  });

  // What a screen reader speaks of the live regions: the text inserted into
  // each (the status line's loading note aside) since it was last asked.
  async function spoken() {
    const { events } = await desktop.ask({ op: 'events' });
    return events.filter((e) => e.type.startsWith('object:text-changed:insert') && e.id !== 'status')
      .map((e) => `${e.id}: ${e.text}`);
  }

  // After each step the live region's text, then what was spoken meanwhile.
  async function saidAfter(step, lines) {
    await step();
    const text = lines.join('\n');
    await untilPage(desktop, DOCUMENT, `the live region saying ${JSON.stringify(text)}`,
      (nodes) => withId(nodes, 'said')?.text === text);
    return spoken();
  }

  test('after a rejected entry and up to the results, the live region says only the new lines', async () => {
    await spoken();  // what the tabs before said
    const first = await saidAfter(() => openPage(), [TITLE, 'VALUE IN HOURS, MINUTES AND SECONDS OF TIME', HOURS.trim()]);
    assert.deepEqual(first, [`said: ${TITLE}\nVALUE IN HOURS, MINUTES AND SECONDS OF TIME\n${HOURS.trim()}`]);
    const steps = [
      [() => answer(9, HOURS, 'abc'), ['Redo from start', HOURS.trim()]],
      // The rejected line took two rows: the prompts come two rows lower.
      [() => answer(12, HOURS, '1'), [MINUTES.trim()]],
      [() => answer(13, MINUTES, '2'), [SECONDS.trim()]],
      [() => answer(14, SECONDS, '3'), ['VALUE IN DEGREES, ARCMINUTES AND ARCSECONDS', 'Degrees ....... 15',
        'Minutes(a) .... 30', 'Seconds(a) .... 45', FINISH.trim()]],
    ];
    for (const [step, lines] of steps) {
      assert.deepEqual(await saidAfter(step, lines), [`said: ${lines.join('\n')}`], `after ${lines[0]}`);
    }
    // Nothing more comes (a late repeat of the screen would show here).
    await sleep(500);
    assert.deepEqual(await spoken(), [], 'nothing said after the results');
  });

  // Orca itself, its speech to its log: what it says when the page opens,
  // after a rejected entry and after an accepted one. Each step waits on
  // AT-SPI, then gives Orca a moment to speak: a key pressed sooner would
  // cancel a polite announcement still waiting, as it does for a user. Its
  // log is read once it has ended.
  // In Firefox's run only: Orca runs once for a user (a second one ends at
  // once), and the gate runs Firefox's and Chromium's side by side.
  const withOrca = ENGINE === 'firefox' ? test : () => {};
  withOrca('Orca says the text box, the prompt and F6, then only the new lines', async () => {
    const orca = await desktop.startOrca();
    const ORCA_SPEAKS = 1500;  // ms
    let said;
    try {
      await saidAfter(() => openPage(), [TITLE, 'VALUE IN HOURS, MINUTES AND SECONDS OF TIME', HOURS.trim()]);
      await sleep(ORCA_SPEAKS);
      await saidAfter(() => answer(9, HOURS, 'abc'), ['Redo from start', HOURS.trim()]);
      await sleep(ORCA_SPEAKS);
      await saidAfter(() => answer(12, HOURS, '1'), [MINUTES.trim()]);
      await sleep(ORCA_SPEAKS);
    } finally {
      said = await orca.stop();
    }
    const all = said.join('\n--\n');
    for (const utterance of ['Keys for the program entry.', `HOURS. ${WAY_OUT}`, `Redo from start\n${HOURS.trim()}`,
      `Minutes(t). ${WAY_OUT}`, MINUTES.trim()]) {
      assert.ok(said.includes(utterance), `Orca never said ${JSON.stringify(utterance)}; it said:\n${all}`);
    }
    // From the rejection on, the screen's first lines are never said again.
    const later = said.slice(said.indexOf(`Redo from start\n${HOURS.trim()}`));
    assert.deepEqual(later.filter((u) => u.includes(TITLE) || u.includes('VALUE IN HOURS')), [], all);
  });
});
