// The reading of the case folders: a folder that is not a whole case is a
// failing test of its own, never a case quietly dropped or half read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "e2e/harness/data_cases.hpp"

namespace loncalc::test {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

class CaseFolders : public testing::Test {
 protected:
  CaseFolders() {
    // mkdtemp overwrites the six X's in place with a unique suffix, so the pattern has to be a
    // writable string and not a temporary or a literal.
    std::string pattern = (fs::temp_directory_path() / "loncalc-cases-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
  }
  ~CaseFolders() override { fs::remove_all(root_); }

  void add(const std::string& name, const Files& files) {
    fs::create_directories(root_ / name);
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the folder is read. Binary mode keeps "\r" and "\n" as given.
    for (const auto& [file, bytes] : files)
      std::ofstream(root_ / name / file, std::ios::binary) << bytes;
  }
  // An ASSERT can't be used in a function that returns a value, so an empty list is counted as a
  // failure and a default DataCase returned, which keeps front() off an empty list.
  DataCase only_case() {
    auto cases = load_data_cases(root_.string());
    EXPECT_EQ(cases.size(), 1u);
    return cases.empty() ? DataCase{} : cases.front();
  }

  fs::path root_;
};

// The smallest folder that loads without a problem; the broken folders below each differ from it
// in one respect.
const Files kWhole = {{"stdin", "1\r2\r3\r\r"}, {"stdout", "out\r\n"}, {"exit_code", "7\n"}};

TEST_F(CaseFolders, AWholeCaseIsReadByteForByte) {
  Files files = kWhole;
  files["environment"] = "NO87=  two words  \nLANG=C\n";
  files["about"] = "what it shows\n";
  add("Whole_1", files);
  const DataCase got = only_case();
  EXPECT_EQ(got.problem, "");
  EXPECT_EQ(got.name, "Whole_1");
  EXPECT_EQ(got.input, "1\r2\r3\r\r");
  EXPECT_EQ(got.output, "out\r\n");
  // The closing newline is not part of the number, nor of the environment entries and `about`
  // below, while input and output keep theirs.
  EXPECT_EQ(got.exit_code, 7);
  EXPECT_EQ(got.environment, (std::vector<std::string>{"NO87=  two words  ", "LANG=C"}));
  EXPECT_EQ(got.about, "what it shows");
}

struct BrokenFolder {
  std::string why;
  std::string name;
  Files files;
  std::string problem_mentions;
};

class BrokenCaseFolder : public CaseFolders, public testing::WithParamInterface<BrokenFolder> {};

TEST_P(BrokenCaseFolder, IsReportedAsAProblem) {
  add(GetParam().name, GetParam().files);
  const DataCase got = only_case();
  // An empty problem fails here too, since no non-empty text is found in it.
  EXPECT_NE(got.problem.find(GetParam().problem_mentions), std::string::npos)
      << GetParam().why << ": problem \"" << got.problem << "\"";
}

Files without(const std::string& file) {
  Files files = kWhole;
  files.erase(file);
  return files;
}
Files with(const std::string& file, const std::string& bytes) {
  Files files = kWhole;
  // Replaces a file of the whole case or adds one: "exit_code" is overwritten, "stdout.txt" stands
  // beside the three good files.
  files[file] = bytes;
  return files;
}

// `why` becomes the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Folders, BrokenCaseFolder,
    testing::Values(
        BrokenFolder{"NoInput", "Case", without("stdin"), "missing stdin"},
        BrokenFolder{"NoOutput", "Case", without("stdout"), "missing stdout"},
        BrokenFolder{"NoExitCode", "Case", without("exit_code"), "missing exit_code"},
        BrokenFolder{"MisspeltFile", "Case", with("stdout.txt", "x"), "unknown file stdout.txt"},
        BrokenFolder{"ExitCodeNotANumber", "Case", with("exit_code", "zero\n"), "exit_code"},
        BrokenFolder{"ExitCodeEmpty", "Case", with("exit_code", ""), "exit_code"},
        BrokenFolder{"NameNotATestName", "has-dash", kWhole, "name"}),
    [](const auto& param_info) { return param_info.param.why; });

TEST(CaseFolderList, AFolderThatCannotBeReadIsAProblem) {
  const auto cases = load_data_cases("/nonexistent/loncalc-cases");
  // Fatal, because front() below needs an element.
  ASSERT_EQ(cases.size(), 1u);
  EXPECT_NE(cases.front().problem, "");
}

}  // namespace
}  // namespace loncalc::test
