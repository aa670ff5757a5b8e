// loncalc: an angle given as a time, converted into degrees, arcminutes and
// arcseconds at 15 degrees to the hour.
#include "dialogue/dialogue.hpp"
#include "pc/unix_platform.hpp"
#include "runtime/program.hpp"

int main() {
  loncalc::pc::UnixPlatform platform(loncalc::dialogue::longest_entry_cells());
  loncalc::runtime::run_program(platform, loncalc::dialogue::run);
}
