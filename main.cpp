// loncalc: an angle given as a time, converted into degrees, arcminutes and
// arcseconds at 15 degrees to the hour. Here the host is picked; the PC on it
// runs the program.
#include "dialogue/dialogue.hpp"
#include "pc/platform.hpp"
#include "program/program.hpp"
#ifdef __EMSCRIPTEN__
#include "browser/host.hpp"
#elif defined(_WIN32)
#include "windows/host.hpp"
#else
#include "terminal/host.hpp"
#endif

int main() {
#ifdef __EMSCRIPTEN__
  loncalc::browser::BrowserHost host;
#elif defined(_WIN32)
  loncalc::windows::WindowsHost host(loncalc::windows::win32_console_api(),
                                     loncalc::dialogue::longest_entry_cells());
#else
  // A terminal too low for the dialogue's longest entry cannot be used.
  loncalc::terminal::TerminalHost host(loncalc::dialogue::longest_entry_cells());
#endif
  loncalc::pc::Platform platform(host);
  loncalc::program::run_program(platform, loncalc::dialogue::run);
}
