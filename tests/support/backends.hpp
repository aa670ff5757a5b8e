#pragma once
// The arithmetic back-ends a numeric case runs on, for the tests and the
// benchmarks alike: the machine's floating point where long double has the
// x87 format, and the software arithmetic always. A machine without the x87
// format (ARM, RISC-V) lists the software back-end alone, so nothing there is
// skipped or silently run twice.
//
// Header-only and free of GoogleTest, so that the benchmarks use it too. For
// a parameterised test: ::testing::ValuesIn(available_backends()) with
// BackendTestName as the name generator.
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/arithmetic.hpp"

namespace loncalc::test {

enum class Backend { machine, software };

inline std::string_view backend_name(Backend backend) {
  return backend == Backend::machine ? "machine" : "software";
}

inline bool backend_available(Backend backend) {
  return backend == Backend::software || runtime::machine_has_extended();
}

// Every back-end this machine has, the machine's first.
inline std::vector<Backend> available_backends() {
  std::vector<Backend> list;
  for (Backend backend : {Backend::machine, Backend::software})
    if (backend_available(backend)) list.push_back(backend);
  return list;
}

// The arithmetic of an available back-end; nullptr for one this machine
// lacks.
inline std::unique_ptr<runtime::Arithmetic> make_backend(Backend backend) {
  if (!backend_available(backend)) return nullptr;
  return backend == Backend::machine ? runtime::make_machine_arithmetic()
                                     : runtime::make_software_arithmetic();
}

// A back-end's arithmetic together with its name, for a loop over them all.
struct NamedArithmetic {
  std::string name;
  std::unique_ptr<runtime::Arithmetic> arithmetic;
};

inline std::vector<NamedArithmetic> available_arithmetics() {
  std::vector<NamedArithmetic> list;
  for (Backend backend : available_backends())
    list.push_back({std::string(backend_name(backend)), make_backend(backend)});
  return list;
}

// GoogleTest prints a parameter through PrintTo and names an instance
// through the generator.
inline void PrintTo(Backend backend, std::ostream* out) {
  *out << backend_name(backend);
}

struct BackendTestName {
  template <typename ParamInfo>
  std::string operator()(const ParamInfo& info) const {
    return std::string(backend_name(info.param));
  }
};

}  // namespace loncalc::test
