// The table of the page's sizes is the build's (build-wasm/web/
// sizes.md, made by page_files.mjs), never typed in: this writes it between
// its two marks in doc/hosts.md, or with --check fails when they differ.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const hostsPage = join(root, 'doc/hosts.md');
const table = readFileSync(process.env.LONCALC_SIZES || join(root, 'build-wasm/web/sizes.md'), 'utf8');
const START = '<!-- the page sizes, from the build: tools/readme_sizes.mjs -->\n';
const END = '<!-- end of the page sizes -->\n';

const text = readFileSync(hostsPage, 'utf8');
const start = text.indexOf(START);
const end = text.indexOf(END);
if (start < 0 || end < start) throw new Error(`doc/hosts.md: no page size marks`);
const updated = text.slice(0, start + START.length) + table + text.slice(end);
if (process.argv.includes('--check')) {
  if (updated !== text) {
    console.error("doc/hosts.md: the page's size table is not this build's; run node tools/readme_sizes.mjs");
    process.exit(1);
  }
} else {
  writeFileSync(hostsPage, updated);
}
