#pragma once
// The conversion dialogue: the program's own statements, from the first
// clearing of the screen to the end of the program.
#include "program/program.hpp"

namespace loncalc::dialogue {

void run(program::Program& program);

// The cells that the dialogue's longest entry takes on the screen: its
// longest prompt, a full line and the cursor after them. The text viewport
// must hold them all, or a long entry would scroll its own start away.
int longest_entry_cells();

}  // namespace loncalc::dialogue
