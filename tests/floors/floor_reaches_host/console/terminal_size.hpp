#pragma once
// A floor that knows a host: the floor check must reject this tree.
#include "terminal/posix_io.hpp"
