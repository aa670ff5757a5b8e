// Arbitrary terminal input, fed whole, one byte at a time and in pieces cut
// where the fuzzer chooses: the keys must be the same every way, with the
// Esc wait running out only after the last byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/keyboard_decoder.hpp"

namespace {

using loncalc::pc::Key;
using loncalc::terminal::KeyboardDecoder;

void require(bool holds) {
  if (!holds) std::abort();
}

void drain(KeyboardDecoder& decoder, std::vector<Key>& keys) {
  while (const auto k = decoder.next()) {
    // Ctrl-Break (the all-zero key) comes only from the interrupt signal, and
    // a key without a scan code is a character typed in UTF-8.
    require(!(k->scan == 0 && k->character < 0x80));
    keys.push_back(*k);
  }
}

void finish(KeyboardDecoder& decoder, std::vector<Key>& keys) {
  drain(decoder, keys);
  decoder.timeout();
  drain(decoder, keys);
  require(!decoder.has_partial());
  require(!decoder.next().has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const auto erase = provider.ConsumeIntegral<std::uint8_t>();
  const std::string stream = provider.ConsumeRandomLengthString(1024);
  const std::vector<std::uint8_t> cuts = provider.ConsumeRemainingBytes<std::uint8_t>();

  std::vector<Key> whole;
  {
    KeyboardDecoder decoder(erase);
    decoder.feed(stream);
    finish(decoder, whole);
  }

  std::vector<Key> bytewise;
  {
    KeyboardDecoder decoder(erase);
    for (const char c : stream) decoder.feed(std::string_view(&c, 1));
    finish(decoder, bytewise);
  }
  require(bytewise == whole);

  std::vector<Key> pieces;
  {
    KeyboardDecoder decoder(erase);
    std::size_t at = 0;
    for (std::size_t i = 0; at < stream.size(); ++i) {
      const std::uint8_t cut = cuts.empty() ? 0 : cuts[i % cuts.size()];
      const std::size_t length = (cut & 0x0F) + 1;
      decoder.feed(std::string_view(stream).substr(at, length));
      at += length;
      if (cut & 0x10) drain(decoder, pieces);  // read the keys now and then
    }
    finish(decoder, pieces);
  }
  require(pieces == whole);
  return 0;
}
