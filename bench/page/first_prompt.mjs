// How long the page takes from its start (the navigation) to the first
// prompt, in both forms: the published files over HTTP on localhost and the
// single file from file://, each load in a fresh browser context (nothing
// cached), and the published files again on a return visit. Prints the
// median of each step, so that one sees where the time goes (the first
// prompt: the cursor first shown, at HOURS). Against it the browser's own
// start: a blank page whose one script marks the time, loaded the same way
// in turns with the page; the program's own part is the difference of the
// medians. A benchmark: it measures, it asserts nothing.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launch, prompts, serve, waitForEntry } from '../../tests/web/page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const LOADS = Number(process.env.LONCALC_LOADS || 25);
const { HOURS } = prompts(join(root, 'tests/e2e/data'));

// A blank page from a server of its own, its first script as the page's is:
// a file of its own, in the head.
async function serveBlankPage() {
  const dir = mkdtempSync(join(tmpdir(), 'loncalc-blank-'));
  writeFileSync(join(dir, 'index.html'), '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8">' +
    '<title>blank</title><script src="first.js"></script></head><body></body></html>\n');
  writeFileSync(join(dir, 'first.js'), "performance.mark('first-script');\n");
  const site = await serve(dir);
  return { ...site, close() { site.server.close(); rmSync(dir, { recursive: true, force: true }); } };
}

async function blankLoad(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url);
  const at = await page.evaluate(() => performance.getEntriesByName('first-script')[0].startTime);
  await context.close();
  return at;
}

// The page and the blank page in turns, each in a fresh context (cold).
async function againstBlank(browser, pageUrl, blankUrl) {
  await oneLoad(browser, pageUrl);
  await blankLoad(browser, blankUrl);
  const prompts = [], blanks = [];
  for (let i = 0; i < LOADS; i++) {
    prompts.push((await oneLoad(browser, pageUrl))['first prompt']);
    blanks.push(await blankLoad(browser, blankUrl));
  }
  const prompt = median(prompts), blank = median(blanks);
  console.log(`the first prompt against a blank page's first script: median of ${LOADS} cold loads each, ms`);
  console.log('| engine | first prompt | blank page | difference |');
  console.log('|---|---|---|---|');
  console.log(`| ${await browser.version()} | ${prompt.toFixed(1)} | ` +
    `${blank.toFixed(1)} | ${(prompt - blank).toFixed(1)} |`);
}

async function oneLoad(browser, url, context = null) {
  const fresh = context === null;
  if (fresh) context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.goto(url);
  await waitForEntry(page, 9, HOURS, HOURS.length + 1);
  const steps = await page.evaluate(() => {
    const navigation = performance.getEntriesByType('navigation')[0];
    const mark = (name) => performance.getEntriesByName(name)[0]?.startTime;
    return {
      'page received': navigation.responseEnd,
      'script started': mark('loncalc-script'),
      'page parsed': navigation.domContentLoadedEventStart,
      'module downloaded': performance.getEntriesByType('resource')
        .find((r) => r.name.endsWith('/loncalc.wasm'))?.responseEnd,
      'module compiled': mark('loncalc-compiled'),
      'module running': mark('loncalc-running'),
      'first screen drawn': mark('loncalc-first-draw'),
      'first prompt': mark('loncalc-first-prompt'),
      'first key wait': mark('loncalc-first-key-wait'),
    };
  });
  if (fresh) await context.close();
  else await page.close();
  return steps;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Each load in a fresh context (a first visit), or all in one (a return
// visit: the browser's caches, its compiled module among them, warm).
async function measure(browser, name, url, returning = false) {
  const context = returning ? await browser.createBrowserContext() : null;
  await oneLoad(browser, url, context);  // the browser's own first start is not the page's
  const loads = [];
  for (let i = 0; i < LOADS; i++) loads.push(await oneLoad(browser, url, context));
  if (context) await context.close();
  console.log(`${name}: median over ${LOADS} loads, ms from the page's start`);
  for (const step of Object.keys(loads[0])) {
    const values = loads.map((l) => l[step]).filter((v) => v !== undefined);
    if (!values.length) continue;  // the single file downloads no module
    console.log(`  ${step.padEnd(20)} ${median(values).toFixed(1).padStart(7)}` +
      `   (${Math.min(...values).toFixed(1)} to ${Math.max(...values).toFixed(1)})`);
  }
}

const site = await serve(WEB_DIR);
const blank = await serveBlankPage();
const chromium = await launch();
try {
  await againstBlank(chromium.browser, site.url, blank.url);
  await measure(chromium.browser, 'the published files over HTTP (localhost)', site.url);
  await measure(chromium.browser, 'the published files over HTTP, a return visit', site.url, true);
  await measure(chromium.browser, 'the single file from file://',
    pathToFileURL(join(WEB_DIR, 'loncalc-single.html')).href);
} finally {
  await chromium.close();
  site.server.close();
  blank.close();
}
