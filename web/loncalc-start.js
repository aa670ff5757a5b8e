// The page's first script, small so that it runs as soon as it arrives: it
// starts the program's download and compile, which then overlap the loading
// of the rest of the script (loncalc.js, which takes the result). A page
// opened as a file cannot fetch the program: loncalc.js says so.
if (window.location.protocol !== 'file:') {
  window.loncalcCompiled = WebAssembly.compileStreaming(fetch('loncalc.wasm'));
  window.loncalcCompiled.catch(() => {});  // reported by loncalc.js
}
