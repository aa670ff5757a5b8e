// The three browser engines the page is tested in, behind one interface:
// launchEngine(name) gives { name, version, newPage(url, view), close() }; a
// page offers what page_driver.mjs and the tests use of puppeteer's Page
// (evaluate, waitForFunction, the keyboard), a screenshot, and problems():
// what the probe (page_probe.mjs) and the engine saw go wrong on it.
//   chromium  Debian's Chromium, puppeteer-core over CDP
//   firefox   Debian's Firefox ESR, puppeteer-core over WebDriver BiDi
//   webkit    WebKitGTK's MiniBrowser, WebKitWebDriver (webkit_driver.mjs)
// A view is { width, height, scale }: CSS pixels and device pixels per CSS
// pixel.
import puppeteer from 'puppeteer-core';

import { frameAddress, launch } from './page_driver.mjs';
import { probeSource } from './page_probe.mjs';
import { NARROWEST_WINDOW, launchWebKit, openWebKitPage } from './webkit_driver.mjs';

export const ENGINE = process.env.LONCALC_ENGINE || 'chromium';

// The probe's list and the engine's own reports of the page.
const probeProblems = (page) => page.evaluate(() => window.loncalcProblems_ || ['the probe did not run']);

// One tab for every page, as in WebKit: a new document for each, a tab
// made only once (making one is most of a page's cost in Firefox).
function puppeteerEngine(name, version, browser, close) {
  let tab = null;
  let seen = [];
  return {
    name, version, close,
    async newPage(url, { width, height, scale = 1 }) {
      if (!tab) {
        tab = await browser.newPage();
        tab.on('pageerror', (e) => seen.push(`exception: ${e}`));
        tab.on('console', (m) => { if (m.type() === 'error') seen.push(`console: ${m.text()}`); });
        await tab.evaluateOnNewDocument(probeSource);
        tab.problems = async () => [...seen, ...await probeProblems(tab)];
        // The page is left, not closed: a new document comes next. Mid-run
        // the page asks before it is left: the test leaves anyway.
        tab.close = async () => {};
        tab.on('dialog', (dialog) => dialog.accept().catch(() => {}));
      }
      await tab.setViewport({ width, height, deviceScaleFactor: scale });
      seen = [];
      await tab.goto(url);
      return tab;
    },
  };
}

async function chromium() {
  const { browser, close } = await launch();
  return puppeteerEngine('chromium', await browser.version(), browser, close);
}

// Over WebDriver BiDi puppeteer's "Enter" arrives as the keypad's Enter
// (U+E007): the main Enter is U+E006.
function mainEnter(page) {
  for (const method of ['press', 'down', 'up']) {
    const sent = page.keyboard[method].bind(page.keyboard);
    page.keyboard[method] = (key, ...rest) => sent(key === 'Enter' ? '\uE006' : key, ...rest);
  }
  return page;
}

// Debian's Firefox ESR over WebDriver BiDi: headless, or a window on the
// display that `env` names.
export function launchFirefox({ headless = true, env = process.env } = {}) {
  return puppeteer.launch({
    browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless, env,
    defaultViewport: { width: 900, height: 700 },
    extraPrefsFirefox: { 'app.update.enabled': false, 'browser.shell.checkDefaultBrowser': false },
  });
}

async function firefox() {
  const browser = await launchFirefox();
  const engine = puppeteerEngine('firefox', await browser.version(), browser, () => browser.close());
  const open = engine.newPage;
  engine.newPage = async (url, view) => mainEnter(await open(url, view));
  return engine;
}

// One MiniBrowser at a time (WebKitWebDriver's one session); a view at
// another scale takes a MiniBrowser started at that scale.
async function webkit() {
  let browser = await launchWebKit({ scale: 1 });
  let site;  // the test's server, for the frame page
  return {
    name: 'webkit', version: browser.version, scales: [1, 2, 3],
    serveFramesFrom(s) { site = s; },
    async newPage(url, { width, height, scale = 1 }) {
      if (browser.scale !== scale) {
        await browser.close();
        browser = await launchWebKit({ scale });
      }
      // A view narrower than the window, or smaller than the screen the
      // window would need, is a frame of its size.
      const frame = width < NARROWEST_WINDOW || (width * scale > 3840) ?
        (address, view) => frameAddress(site, new URL(address).pathname + new URL(address).search, view.width, view.height) :
        undefined;
      const page = await openWebKitPage(browser, url, { width, height }, { frame });
      page.problems = () => probeProblems(page);
      return page;
    },
    close: () => browser.close(),
  };
}

export async function launchEngine(name = ENGINE) {
  const engines = { chromium, firefox, webkit };
  if (!engines[name]) throw new Error(`no engine ${name}: chromium, firefox or webkit`);
  return engines[name]();
}
