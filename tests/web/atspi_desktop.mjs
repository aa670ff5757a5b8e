// A desktop as a screen reader's user on Linux has it, for
// page_atspi_test.mjs: an Xvfb of its own, a D-Bus session bus of its own
// (the accessibility bus of at-spi2-core starts on it when first asked),
// and a reader of AT-SPI (atspi_reader.py) that tells the session a screen
// reader runs, as one does, and answers what the browsers expose; Orca on
// it when asked. Keys are real X key events (xdotool), to the browser's
// window.
import { execFile, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { createInterface } from 'node:readline';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { setTimeout as sleep } from 'node:timers/promises';

import { startXvfb } from './webkit_driver.mjs';

const READER = join(dirname(fileURLToPath(import.meta.url)), 'atspi_reader.py');
// Debian's Python, with its python3-gi; not another one first on the PATH.
const PYTHON = process.env.LONCALC_PYTHON || '/usr/bin/python3';

// A child's first line on standard output, or its failure with what it said.
function firstLine(child, what) {
  return new Promise((resolve, reject) => {
    let said = '';
    child.stderr?.on('data', (d) => { said += d; });
    const lines = createInterface({ input: child.stdout });
    lines.once('line', resolve);
    child.once('error', (e) => reject(new Error(`${what}: ${e.message}`)));
    child.once('exit', (code) => reject(new Error(`${what} ended (${code}) before it was ready: ${said}`)));
  });
}

// The session bus: its own daemon, gone with it. What it starts (the
// accessibility bus) has its environment: the desktop's display and
// runtime directory.
async function startBus(env) {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'],
    { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const address = await firstLine(daemon, 'dbus-daemon');
  return { address: address.trim(), stop: () => daemon.kill() };
}

// The reader: one request at a time, each answered by one line; its first
// line says it is ready.
async function startReader(env) {
  const reader = spawn(PYTHON, [READER], { env, stdio: ['pipe', 'pipe', 'pipe'] });
  let said = '';
  reader.stderr.on('data', (d) => { said += d; });
  const waiting = [];
  const next = () => new Promise((resolve, reject) => waiting.push({ resolve, reject }));
  const ready = next();
  createInterface({ input: reader.stdout }).on('line', (line) => waiting.shift()?.resolve(JSON.parse(line)));
  const fail = (why) => {
    for (const w of waiting.splice(0)) w.reject(new Error(`the AT-SPI reader ${why}: ${said}`));
  };
  reader.once('error', (e) => fail(`cannot start (${PYTHON}): ${e.message}`));
  reader.once('exit', (code) => fail(`ended (${code})`));
  await ready;
  return {
    async ask(request) {
      const reply = next();
      reader.stdin.write(`${JSON.stringify(request)}\n`);
      const answer = await reply;
      if (answer.error) throw new Error(`the AT-SPI reader: ${answer.error}\n${said}`);
      return answer;
    },
    stop: () => reader.kill(),
  };
}

export async function startDesktop() {
  const stops = [];
  const stop = () => {
    process.off('exit', stop);
    for (const s of stops.splice(0).reverse()) s();
  };
  // Gone with the test's process, also when it is stopped.
  process.on('exit', stop);
  for (const signal of ['SIGTERM', 'SIGINT']) process.once(signal, () => process.exit(1));
  try {
    const x = await startXvfb('1600x1200x24');
    stops.push(x.stop);
    // The accessibility bus's socket and the browsers' own go to a runtime
    // directory of this desktop's: without one they would be the user's
    // (~/.cache when XDG_RUNTIME_DIR is unset), where another desktop's
    // accessibility bus would meet this one's.
    const runtime = mkdtempSync(join(tmpdir(), 'loncalc-atspi-'));
    stops.push(() => rmSync(runtime, { recursive: true, force: true }));
    const display = { ...process.env, DISPLAY: `:${x.display}`, XDG_RUNTIME_DIR: runtime };
    const bus = await startBus(display);
    stops.push(bus.stop);
    const env = { ...display, DBUS_SESSION_BUS_ADDRESS: bus.address };
    const reader = await startReader(env);
    stops.push(reader.stop);
    const xdotool = (...args) => promisify(execFile)('xdotool', args, { env });
    return {
      env,
      ask: reader.ask,
      // The browser's visible window gets the X focus: its keys go there.
      async focusWindow(className) {
        const { stdout } = await xdotool('search', '--sync', '--onlyvisible', '--class', className);
        await xdotool('windowfocus', '--sync', stdout.trim().split('\n')[0]);
      },
      // Keys by their X names ("Home", "ctrl+l", "Return"), one after another.
      key: (...keys) => xdotool('key', '--delay', '20', ...keys),
      type: (text) => xdotool('type', '--delay', '20', text),
      async startOrca() {
        const orca = await startOrca(env, runtime, reader.ask);
        stops.push(orca.kill);
        return orca;
      },
      close: stop,
    };
  } catch (e) {
    stop();
    throw e;
  }
}

// Asks the reader for the page's objects until `ok` holds for them; its
// failure shows the last answer.
export async function untilPage(desktop, title, what, ok, timeout = 10000) {
  const end = Date.now() + timeout;
  let reply;
  for (;;) {
    reply = await desktop.ask({ op: 'page', title });
    if (reply.nodes && ok(reply.nodes)) return reply.nodes;
    if (Date.now() > end) break;
    await sleep(50);
  }
  const seen = reply.nodes ? reply.nodes.map(describeNode).join('\n') :
    `no document "${title}" among the applications ${JSON.stringify(reply.applications)}`;
  throw new Error(`AT-SPI never showed ${what}; it showed:\n${seen}`);
}

export function describeNode(n) {
  const id = n.attributes.id ? `#${n.attributes.id} ` : '';
  return `${'  '.repeat(n.depth)}${n.role} ${id}name=${JSON.stringify(n.name)} ` +
    `description=${JSON.stringify(n.description)} text=${JSON.stringify(n.text)} caret=${n.caret}` +
    (n.focused ? ' focused' : '');
}

// What Orca speaks from its debug log (there is no speech server here): one
// string per utterance, its lines joined by line ends.
function utterances(log) {
  // An utterance runs to its voice ({'established': ...}), never into the
  // log's next line (a time first).
  return [...log.matchAll(/ - SPEECH OUTPUT: '((?:(?!\n\d\d:\d\d:\d\d\.\d+ - )[\s\S])*?)'\s*\[?\{'established'/g)]
    .map((m) => m[1].replace(/\n +/g, '\n'));
}

// Debian's Orca on this desktop, with preferences of its own, ready once it
// is on the accessibility bus. Its log is complete only once it has ended
// (it writes it in blocks): stop() ends it and gives what it said.
async function startOrca(env, runtime, ask) {
  const log = join(runtime, 'orca.log');
  const orca = spawn('orca', ['--debug-file', log, '--user-prefs', join(runtime, 'orca')],
    { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  orca.stderr.on('data', (d) => { said += d; });
  const ended = new Promise((resolve) => {
    orca.once('exit', (code) => resolve(code));
    orca.once('error', (e) => resolve(e.message));
  });
  let gone = null;
  ended.then((why) => { gone = why; });
  const end = Date.now() + 15000;
  while (!(await ask({ op: 'applications' })).applications.includes('orca')) {
    if (gone !== null || Date.now() > end) throw new Error(`Orca never came on the bus (${gone}; it runs once for a user: is another on?): ${said}`);
    await sleep(100);
  }
  return {
    async stop() {
      // It ends on SIGTERM, writing out its log; a stuck one is killed.
      if (gone === null) orca.kill();
      const timer = setTimeout(() => orca.kill('SIGKILL'), 5000);
      await ended;
      clearTimeout(timer);
      try {
        return utterances(readFileSync(log, 'utf8'));
      } catch (e) {
        throw new Error(`no log from Orca: ${e.message}\n${said}`);
      }
    },
    kill: () => orca.kill(),
  };
}
