#pragma once
// Included first in every file of the WebAssembly build: what the C++
// library of Debian's emscripten (3.1.6) lacks of C++20 and the program
// uses, from the compiler's builtins.
#include <bit>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
