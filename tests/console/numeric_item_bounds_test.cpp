// The reader looks only at its line: each line is copied into a heap buffer
// of exactly its length, so that the sanitizer build stops at any read past
// the end, and the result must describe a place inside the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/numeric_item.hpp"
#include "support/backends.hpp"

namespace loncalc::console {
namespace {

class ReaderBounds : public ::testing::Test {
 protected:
  void read_exactly_sized(const std::string& text, std::size_t start) {
    // An empty line stands at the end of a one-byte buffer: the allocator
    // gives a zero-byte request a readable byte, which would hide a read.
    std::size_t size = std::max<std::size_t>(text.size(), 1);
    std::unique_ptr<char[]> buffer(new char[size]);
    char* first = buffer.get() + (size - text.size());
    std::memcpy(first, text.data(), text.size());
    std::string_view line(first, text.size());
    for (auto* arithmetic : {software_.get(), machine_.get()}) {
      if (arithmetic == nullptr) continue;
      NumericItem item = read_numeric_item(line, start, *arithmetic);
      ASSERT_LE(item.next, line.size()) << text;
      if (item.status != NumericItem::Status::ok) continue;
      ASSERT_GE(item.next, std::min(start, line.size())) << text;
      std::uint8_t there = item.next < line.size() ? static_cast<std::uint8_t>(line[item.next]) : 0;
      ASSERT_EQ(item.character, there) << text;
    }
  }

  void read_every_start(const std::string& text) {
    for (std::size_t start = 0; start <= text.size() + 1; ++start) {
      ASSERT_NO_FATAL_FAILURE(read_exactly_sized(text, start));
    }
  }

  std::unique_ptr<runtime::Arithmetic> software_ = test::make_backend(test::Backend::software);
  // nullptr where the machine lacks the extended format.
  std::unique_ptr<runtime::Arithmetic> machine_ = test::make_backend(test::Backend::machine);
};

// Every prefix of items that are cut off in the middle of each of their
// parts: the end of the line comes where the reader still wants more.
TEST_F(ReaderBounds, EveryPrefixOfLongItems) {
  const std::string items[] = {
      " -  123 . 456 E - 12 !  ",
      "&H-FFFFFFFF& ",
      "&o+777% ",
      "&17#",
      "..",
      "5..",
      "-&H10",
      "1 2 3 , 4",
      "0.000000000000000000000000001234567890123456789012345D+999999",
      std::string(255, '9'),
      std::string(254, ' ') + "&",
      std::string(255, ' '),
      "&H" + std::string(253, 'F'),
      "1E" + std::string(253, '9'),
      "." + std::string(254, '0'),
  };
  for (const auto& item : items) {
    for (std::size_t length = 0; length <= item.size(); ++length) {
      ASSERT_NO_FATAL_FAILURE(read_every_start(item.substr(0, length)));
    }
  }
}

// Random lines of every length from 0 to 255, of any bytes and of the
// characters that the reader acts on.
TEST_F(ReaderBounds, RandomLinesOfEveryLength) {
  std::mt19937_64 random(255);
  const std::string numeric = " 0123456789.+-EeDd&HhOo!#%,";
  for (std::size_t length = 0; length <= 255; ++length) {
    for (int n = 0; n < 200; ++n) {
      std::string line(length, '\0');
      for (auto& c : line) {
        c = n % 2 == 0 ? static_cast<char>(random() & 0xFF)
                       : numeric[static_cast<std::size_t>(random() % numeric.size())];
      }
      std::size_t start = length == 0 ? 0 : static_cast<std::size_t>(random() % (length + 1));
      ASSERT_NO_FATAL_FAILURE(read_exactly_sized(line, 0));
      ASSERT_NO_FATAL_FAILURE(read_exactly_sized(line, start));
    }
  }
}

}  // namespace
}  // namespace loncalc::console
