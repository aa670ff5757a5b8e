#include "runtime/arithmetic.hpp"

#include <bit>

namespace loncalc::runtime {

std::uint32_t bits_of(Single v) {
  return std::bit_cast<std::uint32_t>(v);
}

Single single_from_bits(std::uint32_t bits) {
  return std::bit_cast<Single>(bits);
}

std::unique_ptr<Arithmetic> make_arithmetic(bool software_requested) {
  if (software_requested || !machine_has_extended()) return make_software_arithmetic();
  return make_machine_arithmetic();
}

}  // namespace loncalc::runtime
