// The published page as an app: after one visit it loads and runs with no
// network (its service worker keeps the files), a new build replaces the
// old one for a returning user (never a mix of the two), Chromium finds it
// installable, and the single-file page needs neither. In headless Chromium.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import {
  appendFileSync, cpSync, mkdtempSync, readFileSync, renameSync, rmSync, symlinkSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

import {
  answer, finishedLayout, launch, numberItem, prompts, readScreen, serve, typeDialogue, waitForEnd, waitForEntry,
} from './page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const DATA = join(root, 'tests/e2e/data');
const { HOURS, MINUTES, SECONDS, FINISH } = prompts(DATA);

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
    // Each time another worker takes the page over.
    window.loncalcTestTakeovers = 0;
    navigator.serviceWorker?.addEventListener('controllerchange', () => { window.loncalcTestTakeovers++; });
  });
  await page.goto(url);
  await waitForEntry(page, 9, HOURS, HOURS.length + 1);
  return { context, page, problems };
}

// A test's own server and browser context go when the test ends, failed or
// not: a failure must not leave the run waiting on them.
function stopWhenDone(t, site) {
  t.after(() => {
    if (!site.server.listening) return;
    site.server.closeAllConnections();
    site.server.close();
  });
  return site;
}

// The worker has kept the files and controls the page.
async function workerReady(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller, { timeout: 20000 });
  return page.evaluate(() => navigator.serviceWorker.controller.scriptURL);
}

describe('offline and installable', () => {
  const addresses = [['the page', ''], ['the page with a setting in its address', '?NO87=x']];
  for (const [name, query] of addresses) {
    test(`${name}: a reload with no network after one visit shows the first prompt and runs`, async (t) => {
      const site = stopWhenDone(t, await serve(WEB_DIR));
      const { context, page, problems } = await visit(site.url + query);
      t.after(() => context.close());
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
    });
  }

  test('Chromium finds the page installable, with a manifest of its own origin', async (t) => {
    const site = stopWhenDone(t, await serve(WEB_DIR));
    // Not in a context of its own: those are private windows, where nothing installs.
    const { page, problems } = await visit(site.url, chromium.browser.defaultBrowserContext());
    t.after(() => page.close());
    await workerReady(page);
    const cdp = await page.createCDPSession();
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.equal(manifest.url, `${site.url}loncalc.webmanifest`);
    assert.deepEqual(manifest.errors, []);
    assert.deepEqual(problems, []);
  });

  test('the single-file page from file:// has no manifest and runs', async (t) => {
    const { context, page, problems } = await visit(pathToFileURL(join(WEB_DIR, 'loncalc-single.html')).href);
    t.after(() => context.close());
    assert.equal(await page.$('link[rel="manifest"]'), null);
    assert.deepEqual(problems, []);
  });

  test('the single-file page over HTTP registers no worker, and the page\'s worker leaves it alone', async (t) => {
    const site = stopWhenDone(t, await serve(WEB_DIR));
    const single = `${site.url}loncalc-single.html`;
    const first = await visit(single);
    t.after(() => first.context.close());
    await first.page.keyboard.type('1');
    await waitForEntry(first.page, 9, HOURS + '1', HOURS.length + 2);
    assert.equal(await first.page.evaluate(async () => (await navigator.serviceWorker.getRegistrations()).length), 0);
    // Where the published page's worker runs, the single file is still itself.
    const { page } = await visit(site.url, first.context);
    await workerReady(page);
    const again = await visit(single, first.context);
    assert.equal(await again.page.evaluate(() => typeof window.loncalcWasm), 'string');
    assert.deepEqual([...first.problems, ...again.problems], []);
  });
});

// --- a new build for a returning user ----------------------------------------

// Build B: this build's files with a mark in each of the three that are made
// together (the page, the script, the module), then the published page, the
// worker and the rest made again by the build's own tool, so that B's worker
// keeps B's files under a cache name of their own.
const MARK = 'B';
function makeBuildB(folder) {
  const web = join(folder, 'web');
  const sources = join(folder, 'sources');
  cpSync(WEB_DIR, web, { recursive: true });
  cpSync(join(root, 'web'), sources, { recursive: true });
  const page = readFileSync(join(sources, 'index.html'), 'utf8');
  const markedPage = page.replace('<html lang="en">', `<html lang="en" data-test-build="${MARK}">`);
  assert.notEqual(markedPage, page, 'the page source has its <html> element');
  writeFileSync(join(sources, 'index.html'), markedPage);
  appendFileSync(join(web, 'loncalc.js'), `\nwindow.loncalcTestBuild = '${MARK}';\n`);
  appendFileSync(join(web, 'loncalc.wasm'), customSection('loncalc-test-build', MARK));
  const firstScript = join(WEB_DIR, '../page-scripts/loncalc-start.js');
  const made = spawnSync(process.execPath, [join(root, 'tools/page_files.mjs'), web, sources, firstScript],
    { encoding: 'utf8' });
  assert.equal(made.status, 0, `page_files.mjs for build B: ${made.stderr}`);
  return web;
}

// A custom section, which a module may carry anywhere: id 0, its size, its
// name, its bytes (short ones: one-byte sizes).
function customSection(name, text) {
  const body = Buffer.concat([Buffer.from([name.length]), Buffer.from(name), Buffer.from(text)]);
  assert.ok(body.length < 128);
  return Buffer.concat([Buffer.from([0, body.length]), body]);
}

// What the page runs, file by file: 'A' (this build) or B's mark.
function shownBuild(page) {
  return page.evaluate(async () => {
    const module = await window.loncalcCompiled;
    const [section] = WebAssembly.Module.customSections(module, 'loncalc-test-build');
    return {
      page: document.documentElement.dataset.testBuild || 'A',
      script: window.loncalcTestBuild || 'A',
      module: section ? new TextDecoder().decode(section) : 'A',
    };
  });
}
const ALL_A = { page: 'A', script: 'A', module: 'A' };
const ALL_B = { page: MARK, script: MARK, module: MARK };

const cacheNames = (page) => page.evaluate(() => caches.keys());

// The one cache a build's worker keeps its files in, as the page sees it.
async function onlyCache(page) {
  const names = await cacheNames(page);
  assert.equal(names.length, 1, `one cache: ${names}`);
  return names[0];
}

// Asks the browser to look for a new worker, as it does after a navigation
// (and once a day); then how the one it found ended: 'activated' or
// 'redundant' (its install failed), or 'none' when there was none.
function checkForWorker(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const settled = (worker) => new Promise((done) => {
      const check = () => { if (['activated', 'redundant'].includes(worker.state)) done(worker.state); };
      worker.addEventListener('statechange', check);
      check();
    });
    await registration.update().catch(() => {});
    return registration.installing ? settled(registration.installing) : 'none';
  });
}

// The site's files are a link to one build's folder: publishing a build
// swaps the link in one step, as a host does.
async function serveBuild(web, folder) {
  const link = join(folder, 'site');
  const publish = (build) => {
    symlinkSync(build, `${link}.next`);
    renameSync(`${link}.next`, link);
  };
  publish(web);
  const site = await serve(link);
  let stopped = null;
  return {
    ...site, publish,
    stop: () => {
      site.server.closeAllConnections();
      stopped = stopped || new Promise((done) => site.server.close(done));
      return stopped;
    },
  };
}

// A new worker has taken `page` over (an active worker, none waiting) and
// dropped the old cache: the browser has one cache, not `oldCache`.
async function takenOver(page, takeoversBefore, oldCache) {
  const workers = () => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return {
      takeovers: window.loncalcTestTakeovers, active: registration.active?.state,
      waiting: Boolean(registration.waiting), installing: Boolean(registration.installing),
      caches: await caches.keys(),
    };
  });
  const done = (now) => now.takeovers > takeoversBefore && now.active === 'activated' && !now.waiting &&
    !now.installing && now.caches.length === 1 && now.caches[0] !== oldCache;
  const deadline = Date.now() + 10000;
  let now = await workers();
  while (!done(now) && Date.now() < deadline) {
    await new Promise((wait) => setTimeout(wait, 50));
    now = await workers();
  }
  assert.ok(done(now), `no new worker took the page over (after ${takeoversBefore} takeovers, old cache ` +
    `${oldCache}): ${JSON.stringify(now)}`);
}

const firstPrompt = (page) => waitForEntry(page, 9, HOURS, HOURS.length + 1);

describe('a new build for a returning user', () => {
  let folder, buildB, halfway;
  before(() => {
    folder = mkdtempSync(join(tmpdir(), 'loncalc-builds-'));
    buildB = makeBuildB(folder);
    // B copied over A file by file in name order (as rsync does), caught
    // between the script and the module: B's page, worker and script, A's
    // module and manifest.
    halfway = join(folder, 'halfway');
    cpSync(buildB, halfway, { recursive: true });
    for (const name of ['loncalc.wasm', 'loncalc.webmanifest']) cpSync(join(WEB_DIR, name), join(halfway, name));
  });
  after(() => rmSync(folder, { recursive: true, force: true }));

  // A returning user's first visit: build A served, its worker in control
  // and its one cache filled; the server and the context go with the test.
  async function visitedOnA(t) {
    const site = await serveBuild(WEB_DIR, folder);
    t.after(() => site.stop());
    const { context, page, problems } = await visit(site.url);
    t.after(() => context.close());
    await workerReady(page);
    return { site, page, problems, cacheA: await onlyCache(page) };
  }

  test('reloads move the page to all of the new build, which drops the old cache and runs offline', async (t) => {
    const { site, page, problems, cacheA } = await visitedOnA(t);
    assert.deepEqual(await shownBuild(page), ALL_A);

    site.publish(buildB);
    // The first reload is still A, all of it: A's worker answers the page
    // and its files from A's cache. After that navigation the browser looks
    // for a new worker, finds B's, which fetches B's files into its own
    // cache and (it skips waiting) takes the page over, dropping A's cache.
    // (A reloaded page counts its takeovers from 0.)
    await page.reload();
    await firstPrompt(page);
    assert.deepEqual(await shownBuild(page), ALL_A, 'the first reload after the new build');
    await takenOver(page, 0, cacheA);
    const cacheB = await onlyCache(page);

    // The second reload is answered by B's worker: all of B.
    await page.reload();
    await firstPrompt(page);
    assert.deepEqual(await shownBuild(page), ALL_B, 'the second reload after the new build');
    assert.deepEqual(await cacheNames(page), [cacheB]);

    // And with no network at all, B again.
    await site.stop();
    await page.setOfflineMode(true);
    await page.reload();
    await firstPrompt(page);
    assert.deepEqual(await shownBuild(page), ALL_B, 'offline');
    await answer(page, 9, HOURS, '12');
    await waitForEntry(page, 10, MINUTES, MINUTES.length + 1);
    assert.deepEqual(problems, []);
  });

  test('a page running the old build finishes its dialogue after the new build took it over', async (t) => {
    const site = await serveBuild(WEB_DIR, folder);
    t.after(() => site.stop());
    const running = await visit(site.url);
    t.after(() => running.context.close());
    await workerReady(running.page);
    const cacheA = await onlyCache(running.page);
    await answer(running.page, 9, HOURS, '23');
    await waitForEntry(running.page, 10, MINUTES, MINUTES.length + 1);
    const takeovers = await running.page.evaluate(() => window.loncalcTestTakeovers);

    // The page opened again in another window: A's worker answers it (all
    // of A), and the browser then finds B's worker, which takes both over.
    site.publish(buildB);
    const other = await visit(site.url, running.context);
    assert.deepEqual(await shownBuild(other.page), ALL_A, 'the other window');
    await takenOver(running.page, takeovers, cacheA);

    // Back in the running page's window: still A's script and module, it
    // ends its run and runs again.
    await running.page.bringToFront();
    await answer(running.page, 10, MINUTES, '59');
    await answer(running.page, 11, SECONDS, '59.99');
    await answer(running.page, 21, FINISH, '');
    await waitForEnd(running.page);
    const rows = (await readScreen(running.page)).rows.map((row) => row.text);
    const expected = finishedLayout(DATA, {
      hours: '23', minutes: '59', seconds: '59.99',
      degrees: numberItem('359'), arcminutes: numberItem('59'), arcseconds: numberItem('59.85'),
    }).map((row) => row.text);
    assert.deepEqual(rows.slice(15, 18), expected.slice(15, 18));
    await running.page.click('#again');
    await typeDialogue(running.page, { HOURS, MINUTES, SECONDS }, '1', '2', '3');
    await answer(running.page, 21, FINISH, '');
    await waitForEnd(running.page);
    assert.equal((await readScreen(running.page)).rows[15].text,
      finishedLayout(DATA, { degrees: numberItem('15') })[15].text);
    assert.deepEqual(await shownBuild(running.page), ALL_A, 'the running page');
    assert.deepEqual([...running.problems, ...other.problems], []);
  });

  test('a build published halfway is not kept: the page stays all A until all of B is there', async (t) => {
    const { site, page, problems, cacheA } = await visitedOnA(t);

    site.publish(halfway);
    await page.reload();
    await firstPrompt(page);
    assert.deepEqual(await shownBuild(page), ALL_A, 'the reload while B is half there');
    assert.equal(await checkForWorker(page), 'redundant', 'B\'s worker with A\'s module');
    assert.deepEqual(await cacheNames(page), [cacheA]);
    await page.reload();
    await firstPrompt(page);
    assert.deepEqual(await shownBuild(page), ALL_A, 'the next reload');

    // All of B there: the next navigation's look for a worker finds B's.
    site.publish(buildB);
    await page.reload();
    await firstPrompt(page);
    assert.deepEqual(await shownBuild(page), ALL_A, 'the first reload with all of B');
    await takenOver(page, 0, cacheA);
    await page.reload();
    await firstPrompt(page);
    assert.deepEqual(await shownBuild(page), ALL_B, 'the second reload with all of B');
    assert.deepEqual(problems, []);
  });
});
