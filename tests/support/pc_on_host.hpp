#pragma once
// The PC on a real host, as main.cpp puts them together, and set up as
// start-up leaves it: shared by the tests of every host.
#include <utility>

#include "pc/platform.hpp"

namespace loncalc::test {

template <class HostType>
struct PcOn {
  template <class... Arguments>
  explicit PcOn(Arguments&&... arguments)
      : host(std::forward<Arguments>(arguments)...), platform(host) {}
  HostType host;
  pc::Platform platform;
};

// Start-up's order (break checking off, then the first screen statement),
// with a marked cell on the screen and the line editor's cursor at (4, 1).
inline void take_display(pc::Platform& platform) {
  platform.switch_break_checking_off();
  platform.take_over_display();
  platform.screen().fill_rows(1, platform.screen().height(), 0x07);
  platform.screen().put(3, 3, pc::Cell{'Q', 0x1E});
  platform.screen().set_cursor(4, 1);
  platform.screen().set_cursor_shape(pc::CursorShape::underline);
  platform.present();
}

}  // namespace loncalc::test
