#pragma once
// The conversion dialogue: the program's own statements, from the first
// clearing of the screen to the end of the program.
#include "program/program.hpp"

namespace loncalc::dialogue {

void run(program::Program& program);

}  // namespace loncalc::dialogue
