#pragma once
// The redirected runs kept as data: one folder per case under cases/, read
// at test listing time (see cases/README.md for the files of a case).
#include <ostream>
#include <string>
#include <vector>

namespace loncalc::test {

struct DataCase {
  std::string name;  // the folder's name
  std::string about;
  std::string input;
  std::vector<std::string> environment;
  std::string output;
  int exit_code = 0;
  // Why the folder could not be read as a case; empty when it could.
  std::string problem;
};

// Every case folder under `directory`, in the order of their names.
std::vector<DataCase> load_data_cases(const std::string& directory);

// The folder of the cases in the source tree.
std::string data_cases_directory();

inline void PrintTo(const DataCase& data_case, std::ostream* out) {
  *out << data_case.name;
}

}  // namespace loncalc::test
