#pragma once
// A host that reaches above the PC into the console: the floor check must
// reject this tree.
#include "console/entry_keys.hpp"
