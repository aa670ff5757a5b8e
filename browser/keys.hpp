#pragma once
// A browser's key event as the PC key it stands for. The event names the
// physical key (KeyboardEvent.code) and the text it types (KeyboardEvent.key,
// here as its one code point, or 0 for a named key such as "ArrowLeft"), with
// the modifiers held. No byte decoding and no timing: Esc is a key of its own.
#include <cstdint>
#include <optional>
#include <string_view>

#include "pc/key.hpp"

namespace loncalc::browser {

struct BrowserKeyEvent {
  std::string_view code;   // "KeyA", "ArrowLeft", "Numpad7", "Pause", ...
  char32_t character = 0;  // the typed character; 0 when the key types none
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The PC key for the event; nullopt for a key the PC keyboard does not
// deliver (a modifier alone, Pause without Ctrl, a character outside code
// page 437, a Ctrl form that has no character).
std::optional<pc::Key> pc_key_of_event(const BrowserKeyEvent& event);

}  // namespace loncalc::browser
