// The test's own script, run in the page before the page's scripts, in every
// engine: it records what would be a fault on the page (uncaught exceptions,
// rejected promises, console errors, refused loads, policy violations) in
// window.loncalcProblems_, and keeps the run's module (window.module_, the
// page's drawing interface) and the rows of every frame drawn
// (window.frames_). Chromium and Firefox run it as a preload script; WebKit
// driven by classic WebDriver has none, so the test's server puts it in the
// page as its first script (pageWithProbe).
export function pageProbe() {
  const problems = [];
  window.loncalcProblems_ = problems;
  // Capturing: a script, style sheet or image that failed to load fires a
  // plain Event on its element, which does not bubble.
  window.addEventListener('error', (e) => {
    if (e instanceof ErrorEvent) problems.push(`exception: ${e.message}`);
    else problems.push(`not loaded: ${(e.target && (e.target.src || e.target.href)) || e.type}`);
  }, true);
  window.addEventListener('unhandledrejection', (e) => problems.push(`rejected: ${e.reason}`));
  document.addEventListener('securitypolicyviolation', (e) => {
    problems.push(`policy violation: ${e.violatedDirective}`);
  });
  const consoleError = console.error;
  console.error = (...parts) => {
    problems.push(`console: ${parts.join(' ')}`);
    consoleError.apply(console, parts);
  };
  window.frames_ = [];
  document.addEventListener('DOMContentLoaded', () => {
    const create = window.createLoncalc;
    if (create) window.createLoncalc = (module) => { window.module_ = module; return create(module); };
    const screen = document.getElementById('screen');
    if (screen) {
      screen.addEventListener('draw', () => {
        window.frames_.push([...document.querySelectorAll('#screen .row')].map((r) => r.textContent));
      });
    }
  });
}

const PROBE_PATH = '/loncalc-test-probe.js';
export const probeSource = `(${pageProbe})();\n`;

// The page's HTML with the probe as its first script, right after the
// page's policy so that the policy holds for it too: from the same origin
// where the policy allows that ('self'), inline where it allows only inline
// code (the single-file page).
export function pageWithProbe(html) {
  const policy = (html.match(/http-equiv="Content-Security-Policy" content="([^"]*)"/) || [])[1] || '';
  const scripts = (policy.match(/script-src([^;]*)/) || [])[1] ?? " 'self'";
  const tag = scripts.includes("'self'") ? `<script src="${PROBE_PATH}"></script>`
    : `<script>${probeSource}</script>`;
  const at = html.search(/<meta http-equiv="Content-Security-Policy"[^>]*>/);
  if (at < 0) return html.replace(/<head>/i, (h) => `${h}\n${tag}`);
  const end = html.indexOf('>', at) + 1;
  return `${html.slice(0, end)}\n${tag}${html.slice(end)}`;
}

export { PROBE_PATH };
