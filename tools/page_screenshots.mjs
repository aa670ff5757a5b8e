// The page's screenshots for the documentation: a finished run at a phone's,
// a laptop's and a 4K screen's size, written as page-phone.png,
// page-laptop.png and page-4k.png into the folder given (doc/).
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, prompts, serve, waitForEnd, waitForEntry } from '../tests/web/page_driver.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const WEB_DIR = process.env.LONCALC_WEB_DIR || join(root, 'build-wasm/web');
const out = process.argv[2] || join(root, 'doc');
const { HOURS, MINUTES, SECONDS, FINISH } = prompts(join(root, 'tests/e2e/data'));

const SIZES = [
  ['page-phone.png', { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2 }],
  ['page-laptop.png', { width: 1366, height: 768 }],
  ['page-4k.png', { width: 3840, height: 2160 }],
];

const site = await serve(WEB_DIR);
const chromium = await launch();
try {
  for (const [name, viewport] of SIZES) {
    const page = await chromium.browser.newPage();
    await page.setViewport(viewport);
    await page.goto(site.url);
    for (const [row, prompt, typed] of [[9, HOURS, '23'], [10, MINUTES, '59'], [11, SECONDS, '59.99'], [21, FINISH, '']]) {
      await waitForEntry(page, row, prompt, prompt.length + 1);
      await page.keyboard.type(typed);
      await page.keyboard.press('Enter');
    }
    await waitForEnd(page);
    // No focus ring in the picture.
    await page.evaluate(() => document.activeElement.blur());
    await page.screenshot({ path: join(out, name) });
    console.log(`${join(out, name)}: ${viewport.width} x ${viewport.height}`);
    await page.close();
  }
} finally {
  await chromium.close();
  site.server.close();
}
