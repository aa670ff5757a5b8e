// loncalc: an angle given as a time, converted into degrees, arcminutes and
// arcseconds at 15 degrees to the hour.
#include "dialogue/dialogue.hpp"
#include "program/program.hpp"
#ifdef __EMSCRIPTEN__
#include "pc/browser_platform.hpp"
using HostPlatform = loncalc::pc::BrowserPlatform;
#else
#include "pc/unix_platform.hpp"
using HostPlatform = loncalc::pc::UnixPlatform;
#endif

int main() {
  HostPlatform platform;
  loncalc::program::run_program(platform, loncalc::dialogue::run);
}
