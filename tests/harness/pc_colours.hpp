#pragma once
// The PC's 16 colours as a terminal's palette shows them, typed here once for
// every test that reads colours back from a terminal. The PC's colour bits
// are blue 1, green 2, red 4 (8 the bright forms); the terminal's are red 1,
// green 2, blue 4: blue and red change places, so the map is its own inverse.
namespace loncalc::test {

// The terminal palette index of a PC colour 0-15.
inline int terminal_colour_of(int pc_colour) {
  constexpr int kSwapped[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kSwapped[pc_colour & 7] | (pc_colour & 8);
}

// The PC colour of a terminal palette index; -1 for anything but 0-15.
inline int pc_colour_of(int terminal_index) {
  if (terminal_index < 0 || terminal_index > 15) return -1;
  return terminal_colour_of(terminal_index);
}

}  // namespace loncalc::test
