// How long the page takes from its start (the navigation) to the first
// prompt, in each browser engine of the page's tests (Chromium, Firefox,
// WebKit; the command line's names, or all three), against the browser's
// own start: a blank page whose one script marks the time, loaded in turns
// with the page. Every load is cold: Chromium and Firefox load each in a
// fresh browser context; WebKit, which has one session, in its one window;
// and every load is at an address of its own, so that no engine has the
// files or the compiled module cached. The program's own part is the
// difference of the medians; the median of each step of the start shows
// where the time goes (the first prompt: the program's screen with the
// cursor first shown, at HOURS, in the document; the browser lays out and
// paints that frame next, as it does the blank page's). In Chromium also a
// return visit (caches warm) and the single file from file://. A
// benchmark: it measures, it asserts nothing.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, resolve, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launchFirefox } from '../../tests/web/engines.mjs';
import { launch, prompts, waitForEntry } from '../../tests/web/page_driver.mjs';
import { launchWebKit, openWebKitPage } from '../../tests/web/webkit_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const LOADS = Number(process.env.LONCALC_LOADS || 25);
const ENGINES = process.argv.length > 2 ? process.argv.slice(2) : ['chromium', 'firefox', 'webkit'];
const { HOURS } = prompts(join(root, 'tests/e2e/data'));

// The blank page: its first script as the page's is, a file of its own in
// the head.
const BLANK = {
  '/index.html': '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">' +
    '<title>blank</title><script src="first.js"></script></head><body></body></html>\n',
  '/first.js': "performance.mark('first-script');\n",
};
const TYPES = { '.html': 'text/html', '.css': 'text/css', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// The published files and the blank page, each under /N/ for any N: a new
// N is a new address, so nothing is cached from an earlier load.
async function serveBoth() {
  const server = createServer(async (request, response) => {
    const [, site, , rest = '/'] = new URL(request.url, 'http://localhost').pathname.match(/^\/(page|blank)\/\d+(\/(.*))?$/) || [];
    const name = `/${rest}`.replace(/^\/$/, '/index.html').replace(/\.\.+/g, '');
    try {
      const body = site === 'blank' ? BLANK[name] ?? null : site ? await readFile(join(WEB_DIR, name)) : null;
      if (body === null) throw new Error('none');
      response.writeHead(200, { 'Content-Type': TYPES[extname(name)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const base = `http://127.0.0.1:${server.address().port}`;
  let n = 0;
  return { server, page: () => `${base}/page/${++n}/`, blank: () => `${base}/blank/${++n}/` };
}

// An engine's browser: load(url, measure) opens the address cold and gives
// what `measure` reads from the page.
async function openEngine(name) {
  if (name === 'webkit') {
    const browser = await launchWebKit();
    return {
      version: browser.version, close: () => browser.close(),
      async load(url, measure) {
        const page = await openWebKitPage(browser, url, { width: 900, height: 700 });
        try { return await measure(page); } finally { await page.close(); }
      },
    };
  }
  const chromium = name === 'chromium' ? await launch() : null;
  const browser = chromium ? chromium.browser : await launchFirefox();
  if (!chromium && name !== 'firefox') throw new Error(`no engine ${name}: chromium, firefox or webkit`);
  const inContext = async (context, url, measure, fresh) => {
    const page = await context.newPage();
    await page.goto(url);
    try { return await measure(page); } finally { if (fresh) await context.close(); else await page.close(); }
  };
  return {
    version: await browser.version(), close: () => (chromium ? chromium.close() : browser.close()),
    load: async (url, measure) => inContext(await browser.createBrowserContext(), url, measure, true),
    // Every load in one context: the browser's caches warm (a return visit).
    async returning() {
      const context = await browser.createBrowserContext();
      return { load: (url, measure) => inContext(context, url, measure, false), close: () => context.close() };
    },
  };
}

const blankStart = (page) => page.evaluate(() => performance.getEntriesByName('first-script')[0].startTime);

async function pageSteps(page) {
  await waitForEntry(page, 9, HOURS, HOURS.length + 1);
  return page.evaluate(() => {
    const navigation = performance.getEntriesByType('navigation')[0];
    const mark = (name) => performance.getEntriesByName(name)[0]?.startTime;
    const downloaded = (file) => performance.getEntriesByType('resource')
      .find((r) => r.name.endsWith(`/${file}`))?.responseEnd;
    return {
      'page received': navigation?.responseEnd,
      'module downloaded': downloaded('loncalc.wasm'),
      'script downloaded': downloaded('loncalc.js'),
      // The page's first frame ("Loading…"), laid out and painted while the
      // script loads; where an engine tells.
      'first paint': performance.getEntriesByName('first-contentful-paint')[0]?.startTime,
      'script started': mark('loncalc-script'),
      'page parsed': navigation?.domContentLoadedEventStart,
      'module compiled': mark('loncalc-compiled'),
      'module running': mark('loncalc-running'),
      'first screen drawn': mark('loncalc-first-draw'),
      'first prompt': mark('loncalc-first-prompt'),
    };
  });
}

const STEPS = ['page received', 'module downloaded', 'script downloaded', 'first paint', 'script started',
  'page parsed', 'module compiled', 'module running', 'first screen drawn', 'first prompt'];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function printSteps(title, loads) {
  console.log(`${title}: median over ${loads.length} loads, ms from the page's start`);
  // In the order of the start (a WebDriver reply may reorder the names).
  for (const step of STEPS) {
    const values = loads.map((l) => l[step]).filter((v) => v !== undefined && v > 0);
    if (!values.length) continue;  // the single file downloads no module
    console.log(`  ${step.padEnd(20)} ${median(values).toFixed(1).padStart(7)}` +
      `   (${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)})`);
  }
}

// The page and the blank page in turns, after one load of each that is not
// counted (the browser's own first start is not the page's).
async function againstBlank(engine, site) {
  await engine.load(site.page(), pageSteps);
  await engine.load(site.blank(), blankStart);
  const loads = [], blanks = [];
  for (let i = 0; i < LOADS; i++) {
    loads.push(await engine.load(site.page(), pageSteps));
    blanks.push(await engine.load(site.blank(), blankStart));
  }
  return { loads, prompt: median(loads.map((l) => l['first prompt'])), blank: median(blanks) };
}

async function chromiumExtras(engine, site) {
  const returning = await engine.returning();
  const url = site.page();  // one address: the visit returns to it
  await returning.load(url, pageSteps);
  const loads = [];
  for (let i = 0; i < LOADS; i++) loads.push(await returning.load(url, pageSteps));
  await returning.close();
  printSteps('chromium, the published files over HTTP, a return visit', loads);
  const single = pathToFileURL(join(WEB_DIR, 'loncalc-single.html')).href;
  await engine.load(single, pageSteps);
  const singles = [];
  for (let i = 0; i < LOADS; i++) singles.push(await engine.load(single, pageSteps));
  printSteps('chromium, the single file from file://', singles);
}

const site = await serveBoth();
const rows = [];
try {
  // One engine at a time, so that the figures of one are not the load of another.
  for (const name of ENGINES) {
    const engine = await openEngine(name);
    try {
      const { loads, prompt, blank } = await againstBlank(engine, site);
      printSteps(`${name} (${engine.version}), the published files over HTTP (localhost), cold`, loads);
      if (name === 'chromium') await chromiumExtras(engine, site);
      rows.push(`| ${name} (${engine.version}) | ${prompt.toFixed(1)} | ${blank.toFixed(1)} | ${(prompt - blank).toFixed(1)} |`);
    } finally {
      await engine.close();
    }
  }
} finally {
  site.server.close();
}
console.log(`the first prompt against a blank page's first script: median of ${LOADS} cold loads each, ms`);
console.log('| engine | first prompt | blank page | difference |');
console.log('|---|---|---|---|');
for (const row of rows) console.log(row);
