#pragma once
// A PC key written as "scan/character" in hexadecimal ("none" for no key),
// so that a failure shows which key came out instead of which.
#include <cstdio>
#include <optional>
#include <string>

#include "pc/key.hpp"

namespace loncalc::test {

inline std::string key_text(std::optional<pc::Key> k) {
  if (!k) return "none";
  char item[8];
  std::snprintf(item, sizeof item, "%02X/%02X", k->scan, k->character);
  return item;
}

}  // namespace loncalc::test
