// The page's scripts as published: minified by terser (Debian's node-terser,
// its path the first argument), so that the browser has less to fetch and
// compile before the program starts. Local names are shortened and the code
// compressed with terser's safe defaults; the names the scripts share with
// each other and the tests (top-level functions, properties, the module's
// imports and exports, which emscripten's loader names in strings) are
// kept, and so is the compile hint that starts loncalc.js. IN may be OUT.
//   node minify_script.mjs TERSER_BUNDLE IN.js OUT.js
import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';

const [terserBundle, input, output] = process.argv.slice(2);
const { minify } = createRequire(import.meta.url)(terserBundle);
const result = await minify(readFileSync(input, 'utf8'), {
  ecma: 2020, module: false, toplevel: false, compress: { passes: 2 }, mangle: true,
  format: { comments: /^# allFunctionsCalledOnLoad$/ },
});
writeFileSync(output, `${result.code}\n`);
