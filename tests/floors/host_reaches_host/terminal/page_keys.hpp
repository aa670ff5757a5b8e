#pragma once
// A file of one host that uses another host: the floor check must reject
// this tree.
#include "browser/keys.hpp"
