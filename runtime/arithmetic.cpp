/*
 * Picks the arithmetic back-end, the machine's only once its extended format is confirmed.
 */
#include "runtime/arithmetic.hpp"

namespace loncalc::runtime {

std::unique_ptr<Arithmetic> make_arithmetic(bool software_requested) {
  if (software_requested || !machine_has_extended()) return make_software_arithmetic();
  return make_machine_arithmetic();
}

}  // namespace loncalc::runtime
