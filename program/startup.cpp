/*
 * Gates the program on its DOS version, then picks its arithmetic: the first matching environment
 * entry supplies the echo and forces the software back-end.
 */
#include "program/startup.hpp"

#include <exception>

namespace loncalc::program {

bool version_runs_at_all(pc::DosVersion version) {
  return version.major >= 2;
}

bool version_supported(pc::DosVersion version) {
  // Minor counts as a whole number: 2.9 fails, 2.10 passes, 3.0 passes on its major alone.
  return version.major > 2 || (version.major == 2 && version.minor >= 10);
}

std::optional<std::string> find_no87(const std::vector<std::string>& environment) {
  constexpr std::string_view name = "NO87=";
  for (const std::string& entry : environment) {
    if (!entry.starts_with(name)) continue;
    const auto text_start = entry.find_first_not_of(' ', name.size());
    // Blanks alone give an empty string, not nullopt: no echo, yet software arithmetic is still
    // requested.
    if (text_start == std::string::npos) return std::string();
    return entry.substr(text_start);
  }
  return std::nullopt;
}

void echo_no87(pc::Platform& platform, std::string_view text) {
  if (!text.empty()) platform.write_stdout(std::string(text) + "\r\n");
}

std::unique_ptr<runtime::Arithmetic> set_up_arithmetic(pc::Platform& platform) {
  const auto no87 = find_no87(platform.environment());
  if (no87) echo_no87(platform, *no87);
  try {
    return runtime::make_arithmetic(no87.has_value());
  } catch (const std::exception&) {
    // An echo already written stays.
    return nullptr;
  }
}

}  // namespace loncalc::program
