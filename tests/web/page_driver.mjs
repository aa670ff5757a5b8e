// What the browser test needs around the page: a static server for the
// published files, Chromium (headless or in a window), and the page's
// screen read back from its document (each row's text and each cell's
// attribute, the cursor).
import assert from 'node:assert/strict';
import { after, before } from 'node:test';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { appendFileSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import puppeteer from 'puppeteer-core';

import { PROBE_PATH, pageWithProbe, probeSource } from './page_probe.mjs';

const TYPES = {
  '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png',
};

// Serves the files of `dir` on 127.0.0.1, on a port the system picks. With
// `probe`, each page carries the test's probe as its first script (for an
// engine without preload scripts), and /loncalc-test-frame.html?width=W&
// height=H&src=PATH shows PATH in a same-origin frame of W x H CSS pixels
// (for views smaller than the engine's window can be).
export async function serve(dir, { probe = false } = {}) {
  const server = createServer(async (request, response) => {
    const address = new URL(request.url, 'http://localhost');
    const name = address.pathname.replace(/^\/$/, '/index.html');
    const send = (type, body) => {
      response.writeHead(200, { 'Content-Type': type });
      response.end(body);
    };
    if (probe && name === PROBE_PATH) return send(TYPES['.js'], probeSource);
    if (probe && name === FRAME_PATH) return send(TYPES['.html'], framePage(address.searchParams));
    try {
      const body = await readFile(join(dir, name.replace(/\.\.+/g, '')));
      const type = TYPES[extname(name)] || 'application/octet-stream';
      send(type, probe && type === TYPES['.html'] ? pageWithProbe(body.toString('utf8')) : body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// A test file's Chromium and server: before its tests the files of `dir`
// served and Chromium launched, after them both gone. `lab.site` and
// `lab.chromium` are there once the tests run.
export function chromiumServing(dir) {
  const lab = {};
  before(async () => {
    lab.site = await serve(dir);
    lab.chromium = await launch();
  });
  after(async () => {
    await lab.chromium?.close();
    lab.site?.server.close();
  });
  return lab;
}

const FRAME_PATH = '/loncalc-test-frame.html';
export function frameAddress(site, path, width, height) {
  const query = new URLSearchParams({ width: String(width), height: String(height), src: path });
  return `${site.url.replace(/\/$/, '')}${FRAME_PATH}?${query}`;
}

function framePage(query) {
  const size = (name) => Math.max(1, Math.round(Number(query.get(name)) || 0));
  const src = (query.get('src') || '/').replace(/[^\w/.?=&%-]/g, '');
  return '<!DOCTYPE html><html><head><meta charset="utf-8"><title>view</title></head>' +
    '<body style="margin:0;background:#fff">' +
    `<iframe id="view" width="${size('width')}" height="${size('height')}" src="/${src.replace(/^\/+/, '')}" ` +
    'style="border:0;display:block"></iframe></body></html>';
}

// Debian's Chromium with a profile of its own: headless, or a window on the
// display that `env` names, with `args` of its own.
export async function launch({ headless = true, env = process.env, args: own = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'loncalc-chromium-'));
  const args = [...(headless ? ['--headless'] : []), '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
    `--user-data-dir=${profile}`, ...own];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless, args, env, defaultViewport: { width: 900, height: 700 },
  });
  // scripts/page-suspending-functions: the stacks a build for it logs.
  if (process.env.LONCALC_STACKS) {
    browser.on('targetcreated', async (target) => {
      (await target.page())?.on('console', (m) => {
        if (m.text().startsWith('loncalc-stack ')) appendFileSync(process.env.LONCALC_STACKS, `${m.text()}\n`);
      });
    });
  }
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// The page's screen: rows of text, each cell's attribute, the cursor.
export function readScreen(page) {
  return page.evaluate(() => {
    const screen = document.getElementById('screen');
    const rows = [...screen.querySelectorAll('.row')].map((row) => ({
      text: row.textContent,
      attributes: (row.dataset.attributes.match(/../g) || []).map((h) => parseInt(h, 16)),
    }));
    return {
      width: Number(screen.dataset.width), height: Number(screen.dataset.height),
      rows, state: screen.dataset.state, exitCode: screen.dataset.exitCode,
      bells: Number(screen.dataset.bells || 0),
      cursor: { row: Number(screen.dataset.cursorRow), column: Number(screen.dataset.cursorColumn),
        shape: screen.dataset.cursorShape },
    };
  });
}

// Waits (on the page's own changes, never a fixed time) until the row
// starts with `text` and the cursor waits at `column` of it; returns the
// page's clock at that moment.
export function waitForEntry(page, row, text, column) {
  return page.waitForFunction((r, t, c) => {
    const screen = document.getElementById('screen');
    const element = screen.querySelector(`.row[data-row="${r}"]`);
    const ok = element && element.textContent.startsWith(t) &&
      screen.dataset.cursorRow === String(r) && screen.dataset.cursorColumn === String(c) &&
      screen.dataset.cursorShape !== 'hidden';
    return ok ? performance.now() : false;
  }, { polling: 'mutation', timeout: 20000 }, row, text, column).then((h) => h.jsonValue());
}

export function waitForText(page, text) {
  return page.waitForFunction((t) => document.getElementById('screen').textContent.includes(t),
    { polling: 'mutation', timeout: 20000 }, text);
}

// The program waits for a key (after the report's key prompt, say); a key
// typed before that would be thrown away by its keyboard flush.
export function waitForKeyWait(page) {
  return page.waitForFunction(() => document.getElementById('screen').dataset.waitingForKey === 'yes',
    { polling: 'mutation', timeout: 20000 });
}

export function waitForEnd(page) {
  return page.waitForFunction(() => document.getElementById('screen').dataset.state === 'ended',
    { polling: 'mutation', timeout: 20000 });
}

// A key with modifiers held: "Control+ArrowLeft".
export async function press(page, chord) {
  const parts = chord.split('+');
  const key = parts.pop();
  for (const m of parts) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of parts.reverse()) await page.keyboard.up(m);
}

// The native program's output for the same entries, standard input and
// output redirected: its lines, without the line ends.
export function nativeRun(program, entries, environment = {}) {
  const run = spawnSync(program, [], {
    input: entries.map((e) => `${e}\r`).join(''),
    env: { PATH: process.env.PATH, ...environment },
    encoding: 'latin1',
  });
  if (run.error) throw new Error(`cannot run ${program}: ${run.error.message}`);
  return { lines: run.stdout.split('\r\n'), status: run.status };
}

// --- expected screens, from the shared data of the terminal's tests ---------

export function numberItem(number) {
  return (number.startsWith('-') ? '' : ' ') + number + ' ';
}

function tsvRows(file) {
  return readFileSync(file, 'utf8').split('\n')
    .filter((line) => line !== '' && !line.startsWith('#')).map((line) => line.split('\t'));
}

// The finished screen of data/finished_screen.tsv: 25 rows of `width` cells.
export function finishedLayout(dataDir, values, width = 80, height = 25) {
  const rows = Array.from({ length: height }, () => ({ text: ' '.repeat(width), attributes: new Array(width).fill(0x07) }));
  for (const [row, attribute, template] of tsvRows(join(dataDir, 'finished_screen.tsv'))) {
    let text = template;
    for (const [name, value] of Object.entries(values)) text = text.replace(`{${name}}`, value);
    const r = rows[Number(row) - 1];
    r.text = text.padEnd(width, ' ');
    r.attributes = [...new Array(text.length).fill(parseInt(attribute, 16)), ...new Array(width - text.length).fill(0x07)];
  }
  return rows;
}

// The prompts, from the shared layout: the text of rows 9, 10, 11 and 21
// before their value.
export function prompts(dataDir) {
  const rows = finishedLayout(dataDir, { hours: '', minutes: '', seconds: '' });
  const prompt = (row) => rows[row - 1].text.trimEnd() + (row === 21 ? '' : ' ');
  return { HOURS: prompt(9), MINUTES: prompt(10), SECONDS: prompt(11), FINISH: prompt(21) };
}

// The dialogue's edge cases of data/edge_cases.tsv.
export function edgeCases(dataDir) {
  return tsvRows(join(dataDir, 'edge_cases.tsv')).map(([name, hours, minutes, seconds, degrees, arcminutes, arcseconds]) =>
    ({ name, hours, minutes, seconds, degrees, arcminutes, arcseconds }));
}

// Types an entry once its prompt waits for it on `row`, then ENTER.
export async function answer(page, row, promptText, typed) {
  await waitForEntry(page, row, promptText, promptText.length + 1);
  await page.keyboard.type(typed);
  await page.keyboard.press('Enter');
}

// The dialogue's three entries, at the first screen's prompts.
export async function typeDialogue(page, { HOURS, MINUTES, SECONDS }, hours, minutes, seconds) {
  await answer(page, 9, HOURS, hours);
  await answer(page, 10, MINUTES, minutes);
  await answer(page, 11, SECONDS, seconds);
}

// Each expected row's text and attributes, as the page shows them.
export function assertScreen(screen, expected, what) {
  for (let r = 0; r < expected.length; r++) {
    assert.equal(screen.rows[r].text, expected[r].text, `${what}: text of row ${r + 1}`);
    assert.deepEqual(screen.rows[r].attributes, expected[r].attributes, `${what}: attributes of row ${r + 1}`);
  }
}
