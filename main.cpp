// loncalc: an angle given as a time, converted into degrees, arcminutes and
// arcseconds at 15 degrees to the hour.
#include "dialogue/dialogue.hpp"
#include "program/program.hpp"
#ifdef __EMSCRIPTEN__
#include "browser/host.hpp"
#else
#include "terminal/host.hpp"
#endif

int main() {
#ifdef __EMSCRIPTEN__
  loncalc::pc::BrowserPlatform platform;
#else
  // A terminal too low for the dialogue's longest entry cannot be used.
  loncalc::pc::UnixPlatform platform(loncalc::dialogue::longest_entry_cells());
#endif
  loncalc::program::run_program(platform, loncalc::dialogue::run);
}
