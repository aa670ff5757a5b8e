/*
 * Checks the translation of single Windows console key events into the PC's keys, each a scan code
 * with a character. A table pairs every event with the key expected, or with none, and one test
 * runs through it, comparing both sides as text. The translation is called directly, with no
 * console, host or queue, so each row stands alone and their order doesn't matter. Repeat counts
 * are left at 1 here, as the function returns at most one key for an event.
 */
#include "windows/keys.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

using loncalc::pc::Key;
using loncalc::windows::ConsoleKeyEvent;
using loncalc::windows::pc_key_of_console_event;

// "scan/character" in hexadecimal, or "none".
std::string text_of(std::optional<Key> k) {
  // An absent key gets a text of its own, so a row that expects no key can be compared in the same
  // way as the others.
  if (!k) return "none";
  // Two hexadecimal digits, a slash, two more digits and the closing null take six of the eight
  // bytes: scan 1Eh with 'a' gives "1E/61".
  char item[8];
  std::snprintf(item, sizeof item, "%02X/%02X", k->scan, k->character);
  return item;
}

// The control-key states (wincon.h).
constexpr std::uint32_t kRightAlt = 0x01, kLeftAlt = 0x02, kLeftCtrl = 0x08, kShift = 0x10,
                        kNumLock = 0x20, kGrey = 0x100;

struct Row {
  ConsoleKeyEvent event;
  // Empty when the event must give no key, which differs from a key whose character is 00h.
  std::optional<Key> key;
  // Printed when the row fails, as the loop has no other way to tell which event it was.
  const char* what;
};

// A key press with repeat count 1. The state defaults to no modifier, no NumLock and no grey-key
// flag, so a keypad key and its grey twin differ only by kGrey.
ConsoleKeyEvent down(std::uint16_t vk, std::uint16_t scan, char16_t c, std::uint32_t state = 0) {
  return {true, 1, vk, scan, c, state};
}

// The scan code expected is not always the one in the event. '@' typed with AltGr on the Q key
// arrives with scan 10h but must give 03h, the US key that types it; a character no US key types,
// such as e acute, gets scan 00h. Right Alt together with left Ctrl is AltGr, so it must not be
// taken for an Alt or Ctrl form. The grey flag alone separates Left (4Bh with E0h) from keypad 4
// without NumLock (4Bh with 00h). Releases give no key, except that of Alt when it carries a
// composed character.
const std::vector<Row> kRows = {
    // Typing keys: the character and the US-layout key that types it.
    {down('A', 0x1E, u'a'), Key{0x1E, 'a'}, "a"},
    {down('A', 0x1E, u'A', kShift), Key{0x1E, 'A'}, "Shift-A"},
    {down('1', 0x02, u'!', kShift), Key{0x02, '!'}, "Shift-1"},
    {down(0x20, 0x39, u' '), Key{0x39, ' '}, "space"},
    {down(0xBA, 0x27, u'\u00E9'), Key{0x00, 0x82}, "e acute of another layout"},
    {down('E', 0x12, u'\u20AC', kRightAlt | kLeftCtrl), std::nullopt,
     "euro sign: not in code page 437"},
    {down('Q', 0x10, u'@', kRightAlt | kLeftCtrl), Key{0x03, '@'},
     "AltGr types the character, not an Alt or Ctrl form"},
    {down('A', 0x1E, u'\u263A'), std::nullopt, "a glyph of a control code never acts as one"},
    // Ctrl: the console hands over the control character.
    {down('C', 0x2E, 0x03, kLeftCtrl), Key{0x2E, 0x03}, "Ctrl-C, the PC's own key"},
    {down('A', 0x1E, 0x01, kLeftCtrl), Key{0x1E, 0x01}, "Ctrl-A"},
    {down('2', 0x03, 0x00, kLeftCtrl), Key{0x03, 0x00}, "Ctrl-2"},
    {down(0x20, 0x39, 0x00, kLeftCtrl), Key{0x03, 0x00}, "Ctrl-Space as Ctrl-2"},
    {down('6', 0x07, 0x1E, kLeftCtrl | kShift), Key{0x07, 0x1E}, "Ctrl-^"},
    {down('1', 0x02, 0x00, kLeftCtrl), std::nullopt, "Ctrl-1 types nothing"},
    {down('T', 0x14, u't', kLeftCtrl), Key{0x14, 0x14}, "Ctrl-T as a letter"},
    // Alt: the key with character 00h.
    {down('X', 0x2D, u'x', kLeftAlt), Key{0x2D, 0x00}, "Alt-X"},
    {down('1', 0x02, u'1', kLeftAlt), Key{0x78, 0x00}, "Alt-1"},
    {down(0x20, 0x39, u' ', kLeftAlt), Key{0x39, 0x20}, "Alt-Space keeps its blank"},
    // Enter, Backspace, Esc, Tab by their keys, whatever character comes.
    {down(0x0D, 0x1C, u'\r'), Key{0x1C, 0x0D}, "Enter"},
    {down(0x0D, 0x1C, u'\n', kLeftCtrl), Key{0x1C, 0x0A}, "Ctrl-Enter"},
    {down(0x0D, 0x1C, u'\r', kGrey), Key{0xE0, 0x0D}, "the keypad's Enter"},
    {down(0x08, 0x0E, 0x08), Key{0x0E, 0x08}, "Backspace"},
    {down(0x08, 0x0E, 0x7F, kLeftCtrl), Key{0x0E, 0x7F}, "Ctrl-Backspace"},
    {down(0x1B, 0x01, 0x1B), Key{0x01, 0x1B}, "Esc"},
    {down(0x1B, 0x01, 0x00), Key{0x01, 0x1B}, "Esc without its character (wine's terminal)"},
    {down(0x09, 0x0F, u'\t'), Key{0x0F, 0x09}, "Tab"},
    {down(0x09, 0x0F, u'\t', kShift), Key{0x0F, 0x00}, "Shift-Tab"},
    // The grey cursor block: character E0h.
    {down(0x25, 0x4B, 0, kGrey), Key{0x4B, 0xE0}, "Left"},
    {down(0x25, 0x4B, 0, kGrey | kLeftCtrl), Key{0x73, 0xE0}, "Ctrl-Left"},
    {down(0x25, 0x4B, 0, kGrey | kLeftAlt), Key{0x9B, 0x00}, "Alt-Left"},
    {down(0x24, 0x47, 0, kGrey), Key{0x47, 0xE0}, "Home"},
    {down(0x23, 0x4F, 0, kGrey | kLeftCtrl), Key{0x75, 0xE0}, "Ctrl-End"},
    {down(0x2D, 0x52, 0, kGrey), Key{0x52, 0xE0}, "Ins"},
    {down(0x2E, 0x53, 0, kGrey), Key{0x53, 0xE0}, "Del"},
    {down(0x21, 0x49, 0, kGrey | kShift), Key{0x49, 0xE0}, "Shift-PgUp is PgUp"},
    // The keypad: its cursor keys without NumLock (character 00h), its
    // digits with it.
    {down(0x25, 0x4B, 0), Key{0x4B, 0x00}, "keypad 4 without NumLock"},
    {down(0x24, 0x47, 0), Key{0x47, 0x00}, "keypad 7 without NumLock"},
    {down(0x2E, 0x53, 0), Key{0x53, 0x00}, "keypad . without NumLock"},
    {down(0x0C, 0x4C, 0), std::nullopt, "keypad 5 without NumLock types nothing"},
    {down(0x67, 0x47, u'7', kNumLock), Key{0x47, '7'}, "keypad 7"},
    {down(0x6E, 0x53, u'.', kNumLock), Key{0x53, '.'}, "keypad ."},
    {down(0x6F, 0x35, u'/', kGrey), Key{0xE0, '/'}, "keypad /"},
    {down(0x6A, 0x37, u'*'), Key{0x37, '*'}, "keypad *"},
    {down(0x6D, 0x4A, u'-'), Key{0x4A, '-'}, "keypad -"},
    {down(0x67, 0x47, 0, kLeftAlt | kNumLock), std::nullopt,
     "Alt with a keypad digit composes; nothing yet"},
    // The function keys.
    {down(0x70, 0x3B, 0), Key{0x3B, 0x00}, "F1"},
    {down(0x70, 0x3B, 0, kShift), Key{0x54, 0x00}, "Shift-F1"},
    {down(0x79, 0x44, 0, kLeftAlt), Key{0x71, 0x00}, "Alt-F10"},
    {down(0x7A, 0x57, 0), Key{0x85, 0x00}, "F11"},
    {down(0x7B, 0x58, 0, kLeftCtrl), Key{0x8A, 0x00}, "Ctrl-F12"},
    // Events that are no key of the PC's.
    {{false, 1, 'A', 0x1E, u'a', 0}, std::nullopt, "a key released"},
    {down(0x10, 0x2A, 0, kShift), std::nullopt, "Shift alone"},
    {down(0x11, 0x1D, 0, kLeftCtrl), std::nullopt, "Ctrl alone"},
    {down(0x03, 0x46, 0x03, kLeftCtrl | kGrey), std::nullopt,
     "Ctrl-Break: the control handler brings it"},
    {down(0x13, 0x45, 0), std::nullopt, "Pause"},
    // A character composed with Alt and the keypad comes as Alt is released.
    {{false, 1, 0x12, 0x38, u'\u00E9', 0}, Key{0x00, 0x82}, "Alt-130 composed"},
    {{false, 1, 0x12, 0x38, 0, 0}, std::nullopt, "Alt released after nothing"},
};

TEST(ConsoleKeys, EachEventIsThePcKeyItStandsFor) {
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every row that fails.
  for (const Row& row : kRows) {
    EXPECT_EQ(text_of(pc_key_of_console_event(row.event)), text_of(row.key)) << row.what;
  }
}

}  // namespace
