// Run at build time in the page's build folder: makes the published page
// (index.html, its style sheet and its first script inlined), the service
// worker (loncalc-sw.js, its cache named after the files it keeps), the
// app's icon, the page in one file (loncalc-single.html: the style sheet,
// the script and the module inlined, for file:// and any static host) and
// the table of the published files' sizes (sizes.md, gzipped as a server
// sends them), which doc/hosts.md shows.
//   node page_files.mjs BUILD_WEB_DIR SOURCE_WEB_DIR MINIFIED_FIRST_SCRIPT
import { createHash } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { deflateSync, gzipSync } from 'node:zlib';

const [dir, sources, firstScript] = process.argv.slice(2);
const read = (name) => readFileSync(join(dir, name));
const source = (name) => readFileSync(join(sources, name), 'utf8');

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

// The app's icon, 192 px square as installing asks (a PNG of at least 144
// px): the PC's screen, blue around it, two grey lines and a yellow cursor.
function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xEDB88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function pngChunk(type, data) {
  const chunk = Buffer.alloc(12 + data.length);
  chunk.writeUInt32BE(data.length, 0);
  chunk.write(type, 4, 'latin1');
  data.copy(chunk, 8);
  chunk.writeUInt32BE(crc32(chunk.subarray(4, 8 + data.length)), 8 + data.length);
  return chunk;
}

function icon(size = 192) {
  const palette = Buffer.from([0x00, 0x00, 0xAA, 0x00, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xFF, 0xFF, 0x55]);
  const u = size / 48;  // the drawing is on a 48-unit grid
  const shapes = [  // [colour, left, top, right, bottom] in units; later ones on top
    [1, 6, 9, 42, 36], [2, 10, 15, 24, 17], [2, 10, 21, 30, 23], [3, 21, 30, 27, 32]];
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = Buffer.alloc(size + 1);  // filter 0, then one palette index a pixel
    for (let x = 0; x < size; x++) {
      for (const [colour, l, t, r, b] of shapes) {
        if (x >= l * u && x < r * u && y >= t * u && y < b * u) row[x + 1] = colour;
      }
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 3, 0, 0, 0], 8);  // 8 bits, palette, no interlace
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    pngChunk('IHDR', header), pngChunk('PLTE', palette),
    pngChunk('IDAT', deflateSync(Buffer.concat(rows), { level: 9 })), pngChunk('IEND', Buffer.alloc(0))]);
}

// A new build's worker differs from the last one's whenever a file it keeps
// does, so browsers fetch the new files. The worker is given the files to
// keep (the page as its folder's address) in the order they are hashed
// here: it hashes what it fetches the same way and keeps it only if it
// matches.
function serviceWorker() {
  const hash = createHash('sha256');
  for (const name of KEPT) hash.update(read(name));
  const files = KEPT.map((name) => (name === 'index.html' ? './' : name));
  let worker = readFileSync(join(sources, 'loncalc-sw.js'), 'utf8');
  worker = replaceOnce(worker, '@FILES_HASH@', hash.digest('hex').slice(0, 16), 'cache name');
  worker = replaceOnce(worker, '@KEPT_FILES@', JSON.stringify(files), 'kept files');
  writeFileSync(join(dir, 'loncalc-sw.js'), worker);
}

// The published page carries its style sheet and its first script: the
// browser has them with the page, where as files of their own each would be
// one more request before the program could start (and a page's policy in
// a meta element keeps Chromium from fetching them ahead). The policy allows
// exactly these two inline texts, by their hashes, and no other.
function sha256(text) {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

const STYLE_LINK = '<link rel="stylesheet" href="loncalc.css">';
// The style sheet without its comments, which the page's readers never need.
const STYLE = `\n${inlined(source('loncalc.css'), '</style').replace(/\/\*[^]*?\*\/\n?/g, '')}`;

function publishedPage() {
  const script = inlined(readFileSync(firstScript, 'utf8'), '</script');
  let page = source('index.html');
  page = replaceOnce(page, "script-src 'self'", `script-src 'self' ${sha256(script)}`, 'script policy');
  page = replaceOnce(page, "style-src 'self'", `style-src ${sha256(STYLE)}`, 'style policy');
  page = replaceOnce(page, '<script src="loncalc-start.js"></script>', `<script>${script}</script>`, 'first script');
  page = replaceOnce(page, STYLE_LINK, `<style>${STYLE}</style>`, 'style sheet');
  writeFileSync(join(dir, 'index.html'), page);
}

function singlePage() {
  let page = source('index.html');
  page = replaceOnce(page, 'content="default-src[^"]*"', `content="${SINGLE_POLICY}"`, 'policy');
  page = replaceOnce(page, STYLE_LINK, `<style>${STYLE}</style>`, 'style sheet');
  page = replaceOnce(page, '<script src="loncalc-start.js"></script>\n', '', 'first script');
  const module = read('loncalc.wasm').toString('base64');
  page = replaceOnce(page, '<script src="loncalc.js"></script>',
    `<script>window.loncalcWasm = "${module}";</script>\n` +
    `<script>\n${inlined(read('loncalc.js').toString('utf8'), '</script')}</script>`, 'script');
  writeFileSync(join(dir, 'loncalc-single.html'), page);
}

const FILES = [
  ['index.html', 'the page, with its style sheet and its first script (which starts loading the program)'],
  ['loncalc.js', "emscripten's loader with the page's script"],
  ['loncalc.wasm', 'the program'],
  ['loncalc.webmanifest', 'the manifest, to install it as an app'],
  ['loncalc-icon.png', "the app's icon (made by the build)"],
  ['loncalc-sw.js', 'the service worker, to run offline'],
];
const KEPT = FILES.map(([name]) => name).filter((name) => name !== 'loncalc-sw.js');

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
  lines.push(`| all ${FILES.length} | the page to publish | ${total} | ${totalGzipped} |`);
  lines.push(row('loncalc-single.html', 'the page in one file', read('loncalc-single.html')));
  writeFileSync(join(dir, 'sizes.md'), lines.join('\n') + '\n');
}

publishedPage();
writeFileSync(join(dir, 'loncalc-icon.png'), icon());
serviceWorker();
singlePage();
sizeTable();
