#pragma once
// Runs the whole program in-process on the test double of the platform,
// with a scripted dialogue in place of the conversion, and records the
// platform calls that start-up and the ending make, in their order.
#include <functional>
#include <string>
#include <vector>

#include "program/program.hpp"
#include "support/fake_platform.hpp"

namespace loncalc::test {

// The test double, with the calls that change or give back the process's
// state noted in order.
class RecordingPlatform : public FakePlatform {
 public:
  using FakePlatform::FakePlatform;

  std::vector<std::string> events;

  void take_over_display() override {
    events.push_back("take over");
    FakeHost::take_over_display();
  }
  void switch_break_checking_off() override {
    events.push_back("break checking off");
    FakeHost::switch_break_checking_off();
  }
  void pause(std::chrono::milliseconds length) override {
    events.push_back("pause");
    FakeHost::pause(length);
  }
  void discard_keys() override {
    events.push_back("discard");
    FakeHost::discard_keys();
  }
  pc::Key read_key() override {
    events.push_back("read key");
    return FakeHost::read_key();
  }
  void restore_display(int row, int column) override {
    events.push_back("restore display");
    FakeHost::restore_display(row, column);
  }
  void restore_break_checking() override {
    events.push_back("restore break checking");
    FakeHost::restore_break_checking();
  }
  [[noreturn]] void exit(int code) override {
    events.push_back("exit " + std::to_string(code));
    FakeHost::exit(code);
  }

  int count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
};

struct Ran {
  int exit_code = -1;
  bool dialogue_ran = false;
};

// Runs the program with `dialogue` as its dialogue (nothing but returning,
// when empty) and gives the exit code.
inline Ran run_with(FakePlatform& platform, std::function<void(program::Program&)> dialogue = {}) {
  Ran ran;
  try {
    program::run_program(platform, [&](program::Program& program) {
      ran.dialogue_ran = true;
      if (dialogue) dialogue(program);
    });
  } catch (const Exited& exited) {
    ran.exit_code = exited.code;
  }
  return ran;
}

}  // namespace loncalc::test
