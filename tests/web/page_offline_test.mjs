// The published page as an app: after one visit it loads and runs with no
// network (its service worker keeps the files), Chromium finds it
// installable, and the single-file page needs neither. In headless Chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import { launch, prompts, serve, waitForEntry } from './page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const { HOURS, MINUTES } = prompts(join(root, 'tests/e2e/data'));

let chromium;
before(async () => { chromium = await launch(); });
after(async () => { await chromium?.close(); });

// A visit in a browser context of its own (nothing kept from other tests),
// collecting what would be a fault on the page.
async function visit(url, context = null) {
  context = context || await chromium.browser.createBrowserContext();
  const page = await context.newPage();
  const problems = [];
  // A reload mid-run asks first (the entry would be lost): the test says yes.
  page.on('dialog', (dialog) => dialog.accept());
  page.on('pageerror', (e) => problems.push(`exception: ${e}`));
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.error(`policy violation: ${e.violatedDirective}`);
    });
  });
  await page.goto(url);
  await waitForEntry(page, 9, HOURS, HOURS.length + 1);
  return { context, page, problems };
}

// The worker has kept the files and controls the page.
async function workerReady(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000 });
  return page.evaluate(() => navigator.serviceWorker.controller.scriptURL);
}

describe('offline and installable', () => {
  const addresses = [['the page', ''], ['the page with a setting in its address', '?NO87=x']];
  for (const [name, query] of addresses) {
    test(`${name}: a reload with no network after one visit shows the first prompt and runs`, async () => {
      const site = await serve(WEB_DIR);
      const { context, page, problems } = await visit(site.url + query);
      assert.match(await workerReady(page), /\/loncalc-sw\.js$/);
      // No network at all: the server gone, the browser offline.
      site.server.closeAllConnections();
      await new Promise((done) => site.server.close(done));
      await page.setOfflineMode(true);
      await page.reload();
      await waitForEntry(page, 9, HOURS, HOURS.length + 1);
      assert.equal(await page.evaluate(() => window.location.search), query);
      await page.keyboard.type('12');
      await page.keyboard.press('Enter');
      await waitForEntry(page, 10, MINUTES, MINUTES.length + 1);
      assert.deepEqual(problems, []);
      await context.close();
    });
  }

  test('Chromium finds the page installable, with a manifest of its own origin', async () => {
    const site = await serve(WEB_DIR);
    // Not in a context of its own: those are private windows, where nothing installs.
    const { page, problems } = await visit(site.url, chromium.browser.defaultBrowserContext());
    await workerReady(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.equal(manifest.url, `${site.url}loncalc.webmanifest`);
    assert.deepEqual(manifest.errors, []);
    assert.deepEqual(problems, []);
    await page.close();
    site.server.close();
  });

  test('the single-file page from file:// has no manifest and runs', async () => {
    const { context, page, problems } = await visit(pathToFileURL(join(WEB_DIR, 'loncalc-single.html')).href);
    assert.equal(await page.$('link[rel="manifest"]'), null);
    assert.deepEqual(problems, []);
    await context.close();
  });

  test('the single-file page over HTTP registers no worker, and the page\'s worker leaves it alone', async () => {
    const site = await serve(WEB_DIR);
    const single = `${site.url}loncalc-single.html`;
    const first = await visit(single);
    await first.page.keyboard.type('1');
    await waitForEntry(first.page, 9, HOURS + '1', HOURS.length + 2);
    assert.equal(await first.page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
    // Where the published page's worker runs, the single file is still itself.
    const { page } = await visit(site.url, first.context);
    await workerReady(page);
    const again = await visit(single, first.context);
    assert.equal(await again.page.evaluate(() => typeof window.loncalcWasm), 'string');
    assert.deepEqual([...first.problems, ...again.problems], []);
    await first.context.close();
    site.server.close();
  });
});
