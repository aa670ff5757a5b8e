#pragma once
// A key event of the Windows console as the PC key it stands for. The console
// hands over the PC's own key: its scan code, the character it types and the
// shift states held, so nothing is decoded from bytes and Esc is a key of its
// own, with no wait.
#include <optional>

#include "pc/key.hpp"
#include "windows/console_api.hpp"

namespace loncalc::windows {

// The PC key for the event; nullopt for an event that delivers none (a key
// released, a shift key alone, Pause, Ctrl-Break, which comes through the
// control handler, a character outside code page 437, a Ctrl form that has
// no character). A character composed with Alt and the numeric keypad
// arrives when Alt is released, as the PC delivers it: scan code 00h.
std::optional<pc::Key> pc_key_of_console_event(const ConsoleKeyEvent& event);

}  // namespace loncalc::windows
