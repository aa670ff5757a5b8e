#pragma once
// A file of a host that only the list given to the check names (no folder
// of the product's): it uses another host, and the floor check must reject
// this tree.
#include "terminal/keyboard_decoder.hpp"
