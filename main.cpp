// loncalc: an angle given as a time, converted into degrees, arcminutes and
// arcseconds at 15 degrees to the hour. Here the host is picked (the build's
// program_host.hpp, from the hosts' entries in CMakeLists.txt); the PC on it
// runs the program.
#include "dialogue/dialogue.hpp"
#include "pc/platform.hpp"
#include "program/program.hpp"
#include "program_host.hpp"

int main() {
  // A display too low for the dialogue's longest entry cannot be used.
  loncalc::ProgramHost host(loncalc::dialogue::longest_entry_cells());
  loncalc::pc::Platform platform(host);
  loncalc::program::run_program(platform, loncalc::dialogue::run);
}
