// The Windows build's own program started with a standard handle missing
// (none given, or an invalid one), as a parent process can start it: it
// goes on as with NUL in that place, as the Unix build does with /dev/null.
// Only the Windows build has this test; it runs under wine with the others.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// loncalc.exe beside the test programs' folder.
std::wstring program_path() {
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring path(self, length);
  path.erase(path.find_last_of(L"\\/"));  // the tests' folder
  path.erase(path.find_last_of(L"\\/") + 1);
  return path + L"loncalc.exe";
}

struct ChildRun {
  std::string output;
  DWORD exit_code = 0;
};

// input, output: the handles given; an empty `typed` gives no input pipe.
ChildRun run_with(HANDLE input, bool output_missing, const std::string& typed) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out_read = nullptr, out_write = nullptr, in_read = nullptr, in_write = nullptr;
  CreatePipe(&out_read, &out_write, &inherit, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  if (!typed.empty()) {
    CreatePipe(&in_read, &in_write, &inherit, 0);
    SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
    DWORD written = 0;
    WriteFile(in_write, typed.data(), static_cast<DWORD>(typed.size()), &written, nullptr);
    CloseHandle(in_write);
    input = in_read;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output_missing ? nullptr : out_write;
  startup.hStdError = out_write;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + program_path() + L"\"";
  ChildRun run;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &process)) {
    run.exit_code = 9999;
    return run;
  }
  CloseHandle(out_write);
  if (in_read) CloseHandle(in_read);
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(out_read, buffer, sizeof buffer, &got, nullptr) && got > 0)
    run.output.append(buffer, got);
  WaitForSingleObject(process.hProcess, 20000);
  GetExitCodeProcess(process.hProcess, &run.exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  CloseHandle(out_read);
  return run;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(MissingStandardHandles, NoInputIsAnEmptyOneAndTheFirstEntryReportsItsEnd) {
  for (HANDLE missing : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    const ChildRun run = run_with(missing, false, "");
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_TRUE(ends_with(run.output,
                          "          HOURS ......... \r\n"
                          "Input past end of file in module LONCALC1 at address "
                          "1A2F:0062\r\n"))
        << run.output;
  }
}

TEST(MissingStandardHandles, NoOutputLosesEveryByteAndTheRunEndsAsUsual) {
  const ChildRun run = run_with(nullptr, true, "1\r2\r3\r\r");
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.output, "") << "nothing reaches standard error";
}

}  // namespace
#endif
