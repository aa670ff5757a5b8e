#pragma once
// Reading one typed number of an entry line into a single value.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/arithmetic.hpp"

namespace loncalc::console {

struct NumericItem {
  enum class Status : std::uint8_t { ok, overflow, type_mismatch };
  Status status = Status::ok;
  runtime::Single value = 0;
  std::size_t next = 0;        // index after the item and its trailing blanks
  std::uint8_t character = 0;  // the byte there; 0 stands for the end of the line
};

// A pure function of the text; reads only line[start..line.size()).
NumericItem read_numeric_item(std::string_view line, std::size_t start,
                              runtime::Arithmetic& arithmetic);

}  // namespace loncalc::console
