// Run at build time in the page's build folder: makes the page in one file
// (loncalc-single.html: the style sheet, the script and the module inlined,
// for file:// and any static host) and the table of the published files'
// sizes (sizes.md, gzipped as a server sends them), which doc/hosts.md shows.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

const dir = process.argv[2];
const read = (name) => readFileSync(join(dir, name));

// The one page allows inline code, and nothing from anywhere else.
const SINGLE_POLICY = "default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; " +
  "style-src 'unsafe-inline'; img-src data:; base-uri 'none'; form-action 'none'";

function replaceOnce(text, pattern, replacement, what) {
  const matches = text.match(new RegExp(pattern, 'g')) || [];
  if (matches.length !== 1) throw new Error(`index.html: expected one ${what}, found ${matches.length}`);
  return text.replace(new RegExp(pattern), () => replacement);
}

function inlined(text, closing) {
  if (text.toLowerCase().includes(closing)) throw new Error(`cannot inline text holding ${closing}`);
  return text;
}

function singlePage() {
  let page = read('index.html').toString('utf8');
  page = replaceOnce(page, 'content="default-src[^"]*"', `content="${SINGLE_POLICY}"`, 'policy');
  page = replaceOnce(page, '<link rel="stylesheet" href="loncalc.css">',
    `<style>\n${inlined(read('loncalc.css').toString('utf8'), '</style')}</style>`, 'style sheet');
  const module = read('loncalc.wasm').toString('base64');
  page = replaceOnce(page, '<script src="loncalc.js"></script>',
    `<script>window.loncalcWasm = "${module}";</script>\n` +
    `<script>\n${inlined(read('loncalc.js').toString('utf8'), '</script')}</script>`, 'script');
  writeFileSync(join(dir, 'loncalc-single.html'), page);
}

const FILES = [
  ['index.html', 'the page'],
  ['loncalc.css', 'its style sheet'],
  ['loncalc.js', "emscripten's loader with the page's script"],
  ['loncalc.wasm', 'the program'],
];

function sizeTable() {
  const row = (name, what, bytes) =>
    `| \`${name}\` | ${what} | ${bytes.length} | ${gzipSync(bytes, { level: 9 }).length} |`;
  const lines = ['| file | what | bytes | gzipped |', '|---|---|---|---|'];
  let total = 0, totalGzipped = 0;
  for (const [name, what] of FILES) {
    const bytes = read(name);
    total += bytes.length;
    totalGzipped += gzipSync(bytes, { level: 9 }).length;
    lines.push(row(name, what, bytes));
  }
  lines.push(`| all four | the page to publish | ${total} | ${totalGzipped} |`);
  lines.push(row('loncalc-single.html', 'the page in one file', read('loncalc-single.html')));
  writeFileSync(join(dir, 'sizes.md'), lines.join('\n') + '\n');
}

singlePage();
sizeTable();
