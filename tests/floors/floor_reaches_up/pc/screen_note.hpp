#pragma once
// A file of the lowest floor that reaches up to the console: the floor check
// must reject this tree.
#include "console/output.hpp"
