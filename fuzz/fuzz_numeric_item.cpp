// Reads the input as an entry line, from every start index, with both
// arithmetic back-ends; stops at any disagreement between them or any result
// that points outside the line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "console/numeric_item.hpp"
#include "support/backends.hpp"

namespace {

using loncalc::console::NumericItem;
using loncalc::console::read_numeric_item;

void fail(const char* what, std::size_t start) {
  std::fprintf(stderr, "numeric item: %s (start %zu)\n", what, start);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 255) return 0;  // the longest entry line
  static auto software = loncalc::test::make_backend(loncalc::test::Backend::software);
  // nullptr where the machine lacks the extended format.
  static auto machine = loncalc::test::make_backend(loncalc::test::Backend::machine);
  std::string_view line(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0; start <= size; ++start) {
    NumericItem a = read_numeric_item(line, start, *software);
    if (a.next > size) fail("next outside the line", start);
    if (a.status == NumericItem::Status::ok) {
      std::uint8_t there = a.next < size ? data[a.next] : 0;
      if (a.character != there) fail("character is not the byte at next", start);
    }
    if (!machine) continue;
    NumericItem b = read_numeric_item(line, start, *machine);
    bool same = a.status == b.status &&
                (a.status != NumericItem::Status::ok ||
                 (loncalc::runtime::bits_of(a.value) == loncalc::runtime::bits_of(b.value) &&
                  a.next == b.next && a.character == b.character));
    if (!same) fail("the back-ends disagree", start);
    if (software->take_fault() != machine->take_fault()) fail("faults differ", start);
  }
  return 0;
}
