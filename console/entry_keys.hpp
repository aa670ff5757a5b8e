#pragma once
// What a key means to the line editor: a typed character, an editing code, a
// function key, a key that only beeps, or nothing.
#include <cstdint>

#include "pc/key.hpp"

namespace loncalc::console {

// The editing codes; several keys can give the same code.
namespace edit {
inline constexpr std::uint8_t previous_word = 0x02;
inline constexpr std::uint8_t break_key = 0x03;
inline constexpr std::uint8_t erase_to_end = 0x05;
inline constexpr std::uint8_t next_word = 0x06;
inline constexpr std::uint8_t bell = 0x07;
inline constexpr std::uint8_t delete_left = 0x08;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t nothing = 0x0A;
inline constexpr std::uint8_t home = 0x0B;
inline constexpr std::uint8_t ctrl_home = 0x0C;
inline constexpr std::uint8_t accept = 0x0D;
inline constexpr std::uint8_t end = 0x0E;
inline constexpr std::uint8_t insert = 0x12;
inline constexpr std::uint8_t key_line = 0x14;
inline constexpr std::uint8_t erase_line = 0x15;
inline constexpr std::uint8_t ctrl_page_down = 0x1A;
inline constexpr std::uint8_t right = 0x1C;
inline constexpr std::uint8_t left = 0x1D;
inline constexpr std::uint8_t up = 0x1E;
inline constexpr std::uint8_t down = 0x1F;
inline constexpr std::uint8_t delete_here = 0x7F;
}  // namespace edit

struct KeyMeaning {
  enum class Kind : std::uint8_t {
    typed,         // code: the character that goes into the line
    editing,       // code: the editing code
    function_key,  // code: the key's number, 1 to 12
    beep,          // the pending run is placed, then the bell
    refused,       // the bell, and nothing else
    dropped,       // nothing at all
  };
  Kind kind = Kind::dropped;
  std::uint8_t code = 0;
  friend bool operator==(const KeyMeaning&, const KeyMeaning&) = default;
};

// A key from the (enhanced) keyboard.
KeyMeaning classify_key(pc::Key key);

// A byte of a redirected standard input.
KeyMeaning classify_input_byte(std::uint8_t byte);

// The editing codes after which the editor is back in overwrite mode.
bool switches_insert_off(std::uint8_t editing_code);

}  // namespace loncalc::console
