// WebKit for the page's tests: WebKitGTK's MiniBrowser, driven by
// WebKitWebDriver (classic WebDriver over HTTP, one session at a time) under
// an Xvfb of our own. Its page offers the part of puppeteer's Page that the
// tests and page_driver.mjs use (evaluate, waitForFunction, the keyboard,
// screenshots), so that the same tests run here as in Chromium and Firefox.
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

const MINI_BROWSER = process.env.MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
// Ours on this machine (other jobs use others); LONCALC_X_DISPLAYS=470-479
// gives another range.
const DISPLAYS = (process.env.LONCALC_X_DISPLAYS || '450-469').split('-').map(Number);
const SCREEN = '3840x2700x24';  // room for a 4K view and its window's frame
// MiniBrowser's window is never narrower than this (CSS pixels).
export const NARROWEST_WINDOW = 447;

// WebDriver's codes for the keys (puppeteer's names); other keys are the
// character they type.
const KEYS = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE006', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Pause: '\uE00B', Escape: '\uE00C', Space: ' ', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010',
  Home: '\uE011', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
  Insert: '\uE016', Delete: '\uE017', NumpadEnter: '\uE007',
};
for (let n = 0; n <= 9; n++) KEYS[`Numpad${n}`] = String.fromCharCode(0xE01A + n);
for (let n = 1; n <= 12; n++) KEYS[`F${n}`] = String.fromCharCode(0xE031 + n - 1);

function keyValue(name) {
  if (KEYS[name]) return KEYS[name];
  const letter = name.match(/^Key([A-Z])$/);
  if (letter) return letter[1].toLowerCase();
  const digit = name.match(/^Digit([0-9])$/);
  if (digit) return digit[1];
  if (Array.from(name).length === 1) return name;
  throw new Error(`no WebDriver key for ${name}`);
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function until(what, ok, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    if (await ok()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// An Xvfb on a display of ours that is free; kept only when its lock file
// holds its own pid (another job may have taken the number meanwhile).
export async function startXvfb(screen = SCREEN) {
  for (let display = DISPLAYS[0]; display <= DISPLAYS[1]; display++) {
    const lock = `/tmp/.X${display}-lock`;
    if (existsSync(lock)) continue;
    const xvfb = spawn('Xvfb', [`:${display}`, '-screen', '0', screen, '-nolisten', 'tcp'], { stdio: 'ignore' });
    const exited = new Promise((resolve) => xvfb.once('exit', () => resolve(true)));
    const ours = () => existsSync(lock) && Number(readFileSync(lock, 'utf8').trim()) === xvfb.pid;
    const started = await Promise.race([exited, until(`Xvfb :${display}`, ours, 5000).then(() => false, () => true)]);
    if (!started) return { display, stop: () => xvfb.kill() };
    xvfb.kill();
  }
  throw new Error(`no free X display in ${DISPLAYS.join('-')}`);
}

// A WebDriver command; throws WebDriver's error with its message.
async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method, headers: { 'Content-Type': 'application/json; charset=utf-8' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const reply = await response.json();
  if (!response.ok) throw new Error(`WebDriver ${method} ${path}: ${reply.value?.error}: ${reply.value?.message}`);
  return reply.value;
}

// MiniBrowser at `scale` device pixels per CSS pixel (GTK's window scale).
export async function launchWebKit({ scale = 1 } = {}) {
  const x = await startXvfb();
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    stdio: ['ignore', 'ignore', 'pipe'],
    env: { ...process.env, DISPLAY: `:${x.display}`, GDK_SCALE: String(scale), GDK_DPI_SCALE: '1' },
  });
  let driverOutput = '';
  driver.stderr.on('data', (d) => { driverOutput += d; });
  const base = `http://127.0.0.1:${port}`;
  // Gone with the test's process, however it ends.
  const stop = () => {
    process.off('exit', stop);
    driver.kill();
    x.stop();
  };
  process.on('exit', stop);
  try {
    await until('WebKitWebDriver', () => command(base, 'GET', '/status').then((s) => s.ready, () => false));
    const session = await command(base, 'POST', '/session', { capabilities: { alwaysMatch: {
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: MINI_BROWSER, args: ['--automation'] },
    } } });
    const path = `/session/${session.sessionId}`;
    const wd = (method, p, body) => command(base, method, path + p, body);
    return {
      name: 'webkit', version: `WebKitGTK ${session.capabilities.browserVersion}`, scale,
      wd,
      async close() {
        await wd('DELETE', '').catch(() => {});
        stop();
      },
    };
  } catch (e) {
    stop();
    throw new Error(`${e.message}\n${driverOutput}`);
  }
}

// The script for execute/sync or execute/async: the function's own source
// given its arguments, so that nothing is compiled from a string in the page
// (its policy forbids eval).
const call = (fn, args) => `return (${fn}).apply(null, ${JSON.stringify(args)});`;

// puppeteer's waitForFunction: the function's value once it is truthy,
// looked at after each change of the document (and at least every 50 ms).
function waitScript(fn, args, timeout) {
  return `const done = arguments[arguments.length - 1];
    const test = () => (${fn}).apply(null, ${JSON.stringify(args)});
    let observer = null, timer = null, clock = null;
    const finish = (result) => {
      if (observer) observer.disconnect();
      clearInterval(timer);
      clearTimeout(clock);
      done(result);
    };
    const check = () => {
      let value;
      try { value = test(); } catch (e) { finish({ error: String(e) }); return true; }
      if (value) finish({ value });
      return Boolean(value);
    };
    if (!check()) {
      observer = new MutationObserver(check);
      observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
      timer = setInterval(check, 50);
      clock = setTimeout(() => finish({ error: 'timed out after ${timeout} ms' }), ${timeout});
    }`;
}

// A page in the browser: `viewport` the size in CSS pixels. A view narrower
// than the window can be is a same-origin frame of that size (`inFrame`).
export async function openWebKitPage(browser, url, viewport, { frame } = {}) {
  const { wd } = browser;
  const framed = Boolean(frame);
  // The window's inner size is the view, or holds the frame.
  const outer = await wd('POST', '/execute/sync', { script: 'return [outerWidth - innerWidth, outerHeight - innerHeight];', args: [] });
  await wd('POST', '/window/rect', {
    width: Math.max(viewport.width, NARROWEST_WINDOW) + outer[0], height: viewport.height + outer[1],
  });
  await wd('POST', '/frame', { id: null });
  await wd('POST', '/url', { url: framed ? frame(url, viewport) : url });
  if (framed) {
    const element = await wd('POST', '/element', { using: 'css selector', value: '#view' });
    await wd('POST', '/frame', { id: element });
    // The frame's document has replaced about:blank once it has the screen.
    await until('the framed page', () => wd('POST', '/execute/sync', {
      script: "return document.readyState !== 'loading' && Boolean(document.getElementById('screen'));", args: [],
    }));
  }
  let closed = false;
  const actions = (keyActions) => wd('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions: keyActions }] });
  const keyboard = {
    async type(text) {
      const list = [];
      for (const c of text) list.push({ type: 'keyDown', value: c }, { type: 'keyUp', value: c });
      if (list.length) await actions(list);
    },
    press: (name) => actions([{ type: 'keyDown', value: keyValue(name) }, { type: 'keyUp', value: keyValue(name) }]),
    down: (name) => actions([{ type: 'keyDown', value: keyValue(name) }]),
    up: (name) => actions([{ type: 'keyUp', value: keyValue(name) }]),
  };
  return {
    keyboard,
    framed,
    evaluate: (fn, ...args) => wd('POST', '/execute/sync', { script: call(fn, args), args: [] }),
    async waitForFunction(fn, options = {}, ...args) {
      const timeout = options.timeout || 20000;
      await wd('POST', '/timeouts', { script: timeout + 5000 });
      const result = await wd('POST', '/execute/async', { script: waitScript(fn, args, timeout), args: [] });
      if (result.error) throw new Error(`waitForFunction: ${result.error}`);
      return { jsonValue: async () => result.value };
    },
    // The view as a person sees it: the frame alone when it is one.
    async screenshot({ path }) {
      // WebKit paints a frame's changes a little later: two frames drawn first.
      await wd('POST', '/execute/async', { args: [], script:
        'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));' });
      let png;
      if (framed) {
        await wd('POST', '/frame/parent', {});
        const element = await wd('POST', '/element', { using: 'css selector', value: '#view' });
        png = await wd('GET', `/element/${Object.values(element)[0]}/screenshot`);
        await wd('POST', '/frame', { id: element });
      } else {
        png = await wd('GET', '/screenshot');
      }
      writeFileSync(path, Buffer.from(png, 'base64'));
    },
    async close() {
      if (closed) return;
      closed = true;
      await wd('DELETE', '/actions').catch(() => {});
      // Mid-run the page asks before it is left: the test leaves it anyway.
      await wd('POST', '/execute/sync', { args: [],
        script: "window.addEventListener('beforeunload', (e) => e.stopImmediatePropagation(), true);" }).catch(() => {});
      await wd('POST', '/frame', { id: null }).catch(() => {});
      await wd('POST', '/url', { url: 'about:blank' });
    },
  };
}
