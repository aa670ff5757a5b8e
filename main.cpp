// loncalc: an angle given as a time, converted into degrees, arcminutes and
// arcseconds at 15 degrees to the hour.
#include "dialogue/dialogue.hpp"
#include "pc/unix_platform.hpp"
#include "program/program.hpp"

int main() {
  loncalc::pc::UnixPlatform platform;
  loncalc::program::run_program(platform, loncalc::dialogue::run);
}
