/*
 * Checks that a decoder turns the bytes terminals send into PC keys, each a scan code with a
 * character, however those bytes are cut into reads. Bytes go in through feed, finished keys queue
 * up until next hands them out, and has_partial tells whether the start of something longer is
 * still held. A held Esc, or a prefix such as Esc [, becomes a key only when timeout is called or
 * a later byte settles it. The expected keys are compared as text. Tables of sequences drive most
 * tests, and a seeded random test covers mixtures that the tables do not.
 */
#include "terminal/keyboard_decoder.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using loncalc::pc::Key;
using loncalc::terminal::KeyboardDecoder;
using namespace std::string_literals;
using namespace std::string_view_literals;

// Keys written as "scan/character" in hexadecimal, so that a failure shows
// which key came out instead of which.
std::string text_of(const std::vector<Key>& keys) {
  // Both sides of a comparison pass through here, so two key lists are equal exactly when their
  // texts are. An empty list gives an empty string, which is how a test states that no key came
  // out.
  std::string text;
  for (const Key& k : keys) {
    // Two hex digits, a slash, two digits and a blank are 6 characters, 7 with the terminating
    // NUL, so 8 bytes hold any key whose two parts are below 100h.
    char item[8];
    // The Up key {0x48, 0xE0} becomes "48/E0 ". The trailing blank separates the keys when several
    // are joined.
    std::snprintf(item, sizeof item, "%02X/%02X ", k.scan, k.character);
    text += item;
  }
  return text;
}

// Takes keys until next returns an empty optional. That also happens while bytes are held, as a
// lone Esc is, so an empty result does not prove that the decoder is idle; has_partial is the
// check for that. Draining calls no timeout and so settles nothing by itself.
std::vector<Key> drain(KeyboardDecoder& decoder) {
  std::vector<Key> keys;
  while (const auto k = decoder.next()) keys.push_back(*k);
  return keys;
}

// Gives the decoder all bytes in a single feed. No timeout follows, so a prefix still held at the
// end is lost with the local decoder and does not show in the result. The default erase character
// is DEL, which makes 7Fh the Backspace key.
std::vector<Key> decode_whole(std::string_view bytes, std::uint8_t erase = 0x7F) {
  KeyboardDecoder decoder(erase);
  decoder.feed(bytes);
  return drain(decoder);
}

// Drains after each byte, unlike decode_whole, so a key that came out before its sequence was
// complete would land in the result and make the two lists differ. For "\x1b[A" the first two
// bytes must add nothing and the third must add Up.
std::vector<Key> decode_bytewise(std::string_view bytes, std::uint8_t erase = 0x7F) {
  KeyboardDecoder decoder(erase);
  std::vector<Key> keys;
  for (const char c : bytes) {
    // The explicit length of 1 lets a zero byte through as data; a view made from a C string would
    // be empty there. The view points at the loop's own copy of the character, so it is valid for
    // this iteration only.
    decoder.feed(std::string_view(&c, 1));
    for (const Key& k : drain(decoder)) keys.push_back(k);
  }
  return keys;
}

// One sequence with the one key it must give. The bytes are views of string literals, which live
// as long as the program, so the table owns no text. The sv suffix matters for the Ctrl-2 row:
// "\x00"sv has length 1, where a view built from the plain literal would have length 0.
struct Row {
  std::string_view bytes;
  Key key;
  const char* what;
};

// Every sequence decodes to one key, with nothing held after it.
const std::vector<Row> kRows = {
    // Cursor keys.
    {"\x1b[A"sv, {0x48, 0xE0}, "Up: xterm, tmux, Linux console"},
    {"\x1b[B"sv, {0x50, 0xE0}, "Down: xterm, tmux, Linux console"},
    {"\x1b[C"sv, {0x4D, 0xE0}, "Right: xterm, tmux, Linux console"},
    {"\x1b[D"sv, {0x4B, 0xE0}, "Left: xterm, tmux, Linux console"},
    {"\x1bOA"sv, {0x48, 0xE0}, "Up: xterm in application cursor mode"},
    {"\x1bOB"sv, {0x50, 0xE0}, "Down: xterm in application cursor mode"},
    {"\x1bOC"sv, {0x4D, 0xE0}, "Right: xterm in application cursor mode"},
    {"\x1bOD"sv, {0x4B, 0xE0}, "Left: xterm in application cursor mode"},
    {"\x1b[H"sv, {0x47, 0xE0}, "Home: xterm"},
    {"\x1b[F"sv, {0x4F, 0xE0}, "End: xterm"},
    {"\x1bOH"sv, {0x47, 0xE0}, "Home: xterm in application cursor mode"},
    {"\x1bOF"sv, {0x4F, 0xE0}, "End: xterm in application cursor mode"},
    {"\x1b[1~"sv, {0x47, 0xE0}, "Home: tmux, Linux console (VT220 Find)"},
    {"\x1b[4~"sv, {0x4F, 0xE0}, "End: tmux, Linux console (VT220 Select)"},
    {"\x1b[7~"sv, {0x47, 0xE0}, "Home: rxvt"},
    {"\x1b[8~"sv, {0x4F, 0xE0}, "End: rxvt"},
    {"\x1b[2~"sv, {0x52, 0xE0}, "Ins: xterm, tmux, Linux console"},
    {"\x1b[3~"sv, {0x53, 0xE0}, "Del: xterm, tmux, Linux console"},
    {"\x1b[5~"sv, {0x49, 0xE0}, "PgUp: xterm, tmux, Linux console"},
    {"\x1b[6~"sv, {0x51, 0xE0}, "PgDn: xterm, tmux, Linux console"},
    {"\x1b[Z"sv, {0x0F, 0x00}, "Shift-Tab: xterm, tmux"},

    // Function keys.
    {"\x1bOP"sv, {0x3B, 0x00}, "F1: xterm, tmux"},
    {"\x1bOQ"sv, {0x3C, 0x00}, "F2: xterm, tmux"},
    {"\x1bOR"sv, {0x3D, 0x00}, "F3: xterm, tmux"},
    {"\x1bOS"sv, {0x3E, 0x00}, "F4: xterm, tmux"},
    {"\x1b[[A"sv, {0x3B, 0x00}, "F1: Linux console"},
    {"\x1b[[B"sv, {0x3C, 0x00}, "F2: Linux console"},
    {"\x1b[[C"sv, {0x3D, 0x00}, "F3: Linux console"},
    {"\x1b[[D"sv, {0x3E, 0x00}, "F4: Linux console"},
    {"\x1b[[E"sv, {0x3F, 0x00}, "F5: Linux console"},
    {"\x1b[11~"sv, {0x3B, 0x00}, "F1: rxvt, older xterm (VT220 style)"},
    {"\x1b[12~"sv, {0x3C, 0x00}, "F2: rxvt, older xterm"},
    {"\x1b[13~"sv, {0x3D, 0x00}, "F3: rxvt, older xterm"},
    {"\x1b[14~"sv, {0x3E, 0x00}, "F4: rxvt, older xterm"},
    {"\x1b[15~"sv, {0x3F, 0x00}, "F5: xterm, tmux"},
    {"\x1b[17~"sv, {0x40, 0x00}, "F6: xterm, tmux, Linux console"},
    {"\x1b[18~"sv, {0x41, 0x00}, "F7: xterm, tmux, Linux console"},
    {"\x1b[19~"sv, {0x42, 0x00}, "F8: xterm, tmux, Linux console"},
    {"\x1b[20~"sv, {0x43, 0x00}, "F9: xterm, tmux, Linux console"},
    {"\x1b[21~"sv, {0x44, 0x00}, "F10: xterm, tmux, Linux console"},
    {"\x1b[23~"sv, {0x85, 0x00}, "F11: xterm, tmux, Linux console"},
    {"\x1b[24~"sv, {0x86, 0x00}, "F12: xterm, tmux, Linux console"},

    // Shift with a grey key is the plain key.
    {"\x1b[1;2A"sv, {0x48, 0xE0}, "Shift-Up: xterm, tmux"},
    {"\x1b[1;2D"sv, {0x4B, 0xE0}, "Shift-Left: xterm, tmux"},
    {"\x1b[1;2H"sv, {0x47, 0xE0}, "Shift-Home: xterm"},
    {"\x1b[2;2~"sv, {0x52, 0xE0}, "Shift-Ins: xterm"},
    {"\x1b[5;2~"sv, {0x49, 0xE0}, "Shift-PgUp: xterm"},
    {"\x1b[a"sv, {0x48, 0xE0}, "Shift-Up: rxvt"},
    {"\x1b[d"sv, {0x4B, 0xE0}, "Shift-Left: rxvt"},
    {"\x1b[2$"sv, {0x52, 0xE0}, "Shift-Ins: rxvt"},

    // Ctrl with a grey key.
    {"\x1b[1;5A"sv, {0x8D, 0xE0}, "Ctrl-Up: xterm, tmux"},
    {"\x1b[1;5B"sv, {0x91, 0xE0}, "Ctrl-Down: xterm, tmux"},
    {"\x1b[1;5C"sv, {0x74, 0xE0}, "Ctrl-Right: xterm, tmux"},
    {"\x1b[1;5D"sv, {0x73, 0xE0}, "Ctrl-Left: xterm, tmux"},
    {"\x1b[1;5H"sv, {0x77, 0xE0}, "Ctrl-Home: xterm, tmux"},
    {"\x1b[1;5F"sv, {0x75, 0xE0}, "Ctrl-End: xterm, tmux"},
    {"\x1b[2;5~"sv, {0x92, 0xE0}, "Ctrl-Ins: xterm, tmux"},
    {"\x1b[3;5~"sv, {0x93, 0xE0}, "Ctrl-Del: xterm, tmux"},
    {"\x1b[5;5~"sv, {0x84, 0xE0}, "Ctrl-PgUp: xterm, tmux"},
    {"\x1b[6;5~"sv, {0x76, 0xE0}, "Ctrl-PgDn: xterm, tmux"},
    {"\x1b[1;5~"sv, {0x77, 0xE0}, "Ctrl-Home: tmux with VT220 Home"},
    {"\x1b[4;5~"sv, {0x75, 0xE0}, "Ctrl-End: tmux with VT220 End"},
    {"\x1b[5D"sv, {0x73, 0xE0}, "Ctrl-Left: older xterm, modifier as the only parameter"},
    {"\x1bOd"sv, {0x73, 0xE0}, "Ctrl-Left: rxvt"},
    {"\x1bOc"sv, {0x74, 0xE0}, "Ctrl-Right: rxvt"},
    {"\x1bOa"sv, {0x8D, 0xE0}, "Ctrl-Up: rxvt"},
    {"\x1bOb"sv, {0x91, 0xE0}, "Ctrl-Down: rxvt"},
    {"\x1b[7^"sv, {0x77, 0xE0}, "Ctrl-Home: rxvt"},
    {"\x1b[8^"sv, {0x75, 0xE0}, "Ctrl-End: rxvt"},
    {"\x1b[2^"sv, {0x92, 0xE0}, "Ctrl-Ins: rxvt"},
    {"\x1b[3^"sv, {0x93, 0xE0}, "Ctrl-Del: rxvt"},
    {"\x1b[5^"sv, {0x84, 0xE0}, "Ctrl-PgUp: rxvt"},
    {"\x1b[6^"sv, {0x76, 0xE0}, "Ctrl-PgDn: rxvt"},

    // Alt with a grey key.
    {"\x1b[1;3A"sv, {0x98, 0x00}, "Alt-Up: xterm, tmux"},
    {"\x1b[1;3B"sv, {0xA0, 0x00}, "Alt-Down: xterm, tmux"},
    {"\x1b[1;3C"sv, {0x9D, 0x00}, "Alt-Right: xterm, tmux"},
    {"\x1b[1;3D"sv, {0x9B, 0x00}, "Alt-Left: xterm, tmux"},
    {"\x1b[1;3H"sv, {0x97, 0x00}, "Alt-Home: xterm, tmux"},
    {"\x1b[1;3F"sv, {0x9F, 0x00}, "Alt-End: xterm, tmux"},
    {"\x1b[2;3~"sv, {0xA2, 0x00}, "Alt-Ins: xterm, tmux"},
    {"\x1b[3;3~"sv, {0xA3, 0x00}, "Alt-Del: xterm, tmux"},
    {"\x1b[5;3~"sv, {0x99, 0x00}, "Alt-PgUp: xterm, tmux"},
    {"\x1b[6;3~"sv, {0xA1, 0x00}, "Alt-PgDn: xterm, tmux"},
    {"\x1b[1;9D"sv, {0x9B, 0x00}, "Meta-Left: xterm with the Meta modifier, taken as Alt"},
    {"\x1b\x1b[A"sv, {0x98, 0x00}, "Alt-Up: rxvt, Esc before the sequence"},
    {"\x1b\x1b[3~"sv, {0xA3, 0x00}, "Alt-Del: rxvt"},
    {"\x1b\x1bOP"sv, {0x68, 0x00}, "Alt-F1: rxvt"},
    {"\x1b\x1b[[A"sv, {0x68, 0x00}, "Alt-F1: Linux console with Esc before the sequence"},

    // Several modifiers: Alt goes before Ctrl, Ctrl before Shift.
    {"\x1b[1;6D"sv, {0x73, 0xE0}, "Ctrl-Shift-Left: xterm, tmux"},
    {"\x1b[1;7D"sv, {0x9B, 0x00}, "Ctrl-Alt-Left: xterm, tmux"},
    {"\x1b[1;4C"sv, {0x9D, 0x00}, "Shift-Alt-Right: xterm, tmux"},
    {"\x1b[1;8P"sv, {0x68, 0x00}, "Ctrl-Shift-Alt-F1: xterm"},
    {"\x1b[24@"sv, {0x8A, 0x00}, "Ctrl-Shift-F12: rxvt"},

    // Shift with a function key.
    {"\x1b[1;2P"sv, {0x54, 0x00}, "Shift-F1: xterm, tmux"},
    {"\x1b[1;2Q"sv, {0x55, 0x00}, "Shift-F2: xterm, tmux"},
    {"\x1b[1;2R"sv, {0x56, 0x00}, "Shift-F3: xterm, tmux"},
    {"\x1b[1;2S"sv, {0x57, 0x00}, "Shift-F4: xterm, tmux"},
    {"\x1b[15;2~"sv, {0x58, 0x00}, "Shift-F5: xterm, tmux"},
    {"\x1b[17;2~"sv, {0x59, 0x00}, "Shift-F6: xterm, tmux"},
    {"\x1b[18;2~"sv, {0x5A, 0x00}, "Shift-F7: xterm, tmux"},
    {"\x1b[19;2~"sv, {0x5B, 0x00}, "Shift-F8: xterm, tmux"},
    {"\x1b[20;2~"sv, {0x5C, 0x00}, "Shift-F9: xterm, tmux"},
    {"\x1b[21;2~"sv, {0x5D, 0x00}, "Shift-F10: xterm, tmux"},
    {"\x1b[23;2~"sv, {0x87, 0x00}, "Shift-F11: xterm, tmux"},
    {"\x1b[24;2~"sv, {0x88, 0x00}, "Shift-F12: xterm, tmux"},
    {"\x1bO2P"sv, {0x54, 0x00}, "Shift-F1: older xterm, modifier inside SS3"},
    {"\x1b[25~"sv, {0x56, 0x00}, "Shift-F3: Linux console, rxvt (F13)"},
    {"\x1b[26~"sv, {0x57, 0x00}, "Shift-F4: Linux console, rxvt"},
    {"\x1b[28~"sv, {0x58, 0x00}, "Shift-F5: Linux console, rxvt"},
    {"\x1b[29~"sv, {0x59, 0x00}, "Shift-F6: Linux console, rxvt"},
    {"\x1b[31~"sv, {0x5A, 0x00}, "Shift-F7: Linux console, rxvt"},
    {"\x1b[32~"sv, {0x5B, 0x00}, "Shift-F8: Linux console, rxvt"},
    {"\x1b[33~"sv, {0x5C, 0x00}, "Shift-F9: Linux console, rxvt"},
    {"\x1b[34~"sv, {0x5D, 0x00}, "Shift-F10: Linux console, rxvt"},
    {"\x1b[23$"sv, {0x87, 0x00}, "Shift-F11: rxvt"},

    // Ctrl with a function key.
    {"\x1b[1;5P"sv, {0x5E, 0x00}, "Ctrl-F1: xterm, tmux"},
    {"\x1b[1;5Q"sv, {0x5F, 0x00}, "Ctrl-F2: xterm, tmux"},
    {"\x1b[1;5R"sv, {0x60, 0x00}, "Ctrl-F3: xterm, tmux"},
    {"\x1b[1;5S"sv, {0x61, 0x00}, "Ctrl-F4: xterm, tmux"},
    {"\x1b[15;5~"sv, {0x62, 0x00}, "Ctrl-F5: xterm, tmux"},
    {"\x1b[17;5~"sv, {0x63, 0x00}, "Ctrl-F6: xterm, tmux"},
    {"\x1b[18;5~"sv, {0x64, 0x00}, "Ctrl-F7: xterm, tmux"},
    {"\x1b[19;5~"sv, {0x65, 0x00}, "Ctrl-F8: xterm, tmux"},
    {"\x1b[20;5~"sv, {0x66, 0x00}, "Ctrl-F9: xterm, tmux"},
    {"\x1b[21;5~"sv, {0x67, 0x00}, "Ctrl-F10: xterm, tmux"},
    {"\x1b[23;5~"sv, {0x89, 0x00}, "Ctrl-F11: xterm, tmux"},
    {"\x1b[24;5~"sv, {0x8A, 0x00}, "Ctrl-F12: xterm, tmux"},
    {"\x1b[11^"sv, {0x5E, 0x00}, "Ctrl-F1: rxvt"},

    // Alt with a function key.
    {"\x1b[1;3P"sv, {0x68, 0x00}, "Alt-F1: xterm, tmux"},
    {"\x1b[1;3Q"sv, {0x69, 0x00}, "Alt-F2: xterm, tmux"},
    {"\x1b[1;3R"sv, {0x6A, 0x00}, "Alt-F3: xterm, tmux"},
    {"\x1b[1;3S"sv, {0x6B, 0x00}, "Alt-F4: xterm, tmux"},
    {"\x1b[15;3~"sv, {0x6C, 0x00}, "Alt-F5: xterm, tmux"},
    {"\x1b[17;3~"sv, {0x6D, 0x00}, "Alt-F6: xterm, tmux"},
    {"\x1b[18;3~"sv, {0x6E, 0x00}, "Alt-F7: xterm, tmux"},
    {"\x1b[19;3~"sv, {0x6F, 0x00}, "Alt-F8: xterm, tmux"},
    {"\x1b[20;3~"sv, {0x70, 0x00}, "Alt-F9: xterm, tmux"},
    {"\x1b[21;3~"sv, {0x71, 0x00}, "Alt-F10: xterm, tmux"},
    {"\x1b[23;3~"sv, {0x8B, 0x00}, "Alt-F11: xterm, tmux"},
    {"\x1b[24;3~"sv, {0x8C, 0x00}, "Alt-F12: xterm, tmux"},

    // Shift-Tab with modifiers: the PC's Ctrl-Tab and Alt-Tab.
    {"\x1b[1;5Z"sv, {0x94, 0x00}, "Ctrl-Shift-Tab: xterm"},
    {"\x1b[1;3Z"sv, {0xA5, 0x00}, "Alt-Shift-Tab: xterm"},

    // Alt with a typed key: Esc before it (tmux; xterm with metaSendsEscape).
    {"\x1bq"sv, {0x10, 0x00}, "Alt-Q: tmux, xterm"},
    {"\x1bp"sv, {0x19, 0x00}, "Alt-P: tmux, xterm"},
    {"\x1b"
     "a"sv,
     {0x1E, 0x00},
     "Alt-A: tmux, xterm"},
    {"\x1bl"sv, {0x26, 0x00}, "Alt-L: tmux, xterm"},
    {"\x1bz"sv, {0x2C, 0x00}, "Alt-Z: tmux, xterm"},
    {"\x1bm"sv, {0x32, 0x00}, "Alt-M: tmux, xterm"},
    {"\x1bx"sv, {0x2D, 0x00}, "Alt-X: tmux, xterm"},
    {"\x1b"
     "A"sv,
     {0x1E, 0x00},
     "Alt-Shift-A: tmux, xterm"},
    {"\x1bP"sv, {0x19, 0x00}, "Alt-Shift-P: tmux, xterm"},
    {"\x1b\x01"sv, {0x1E, 0x00}, "Ctrl-Alt-A: tmux, xterm"},
    {"\x1b"
     "1"sv,
     {0x78, 0x00},
     "Alt-1: tmux, xterm"},
    {"\x1b"
     "5"sv,
     {0x7C, 0x00},
     "Alt-5: tmux, xterm"},
    {"\x1b"
     "9"sv,
     {0x80, 0x00},
     "Alt-9: tmux, xterm"},
    {"\x1b"
     "0"sv,
     {0x81, 0x00},
     "Alt-0: tmux, xterm"},
    {"\x1b-"sv, {0x82, 0x00}, "Alt--: tmux, xterm"},
    {"\x1b="sv, {0x83, 0x00}, "Alt-=: tmux, xterm"},
    {"\x1b!"sv, {0x78, 0x00}, "Alt-Shift-1: tmux, xterm"},
    {"\x1b,"sv, {0x33, 0x00}, "Alt-comma: tmux, xterm"},
    {"\x1b;"sv, {0x27, 0x00}, "Alt-semicolon: tmux, xterm"},
    {"\x1b "sv, {0x39, 0x20}, "Alt-Space: tmux, xterm"},
    {"\x1b\r"sv, {0x1C, 0x00}, "Alt-Enter: tmux, xterm"},
    {"\x1b\x7f"sv, {0x0E, 0x00}, "Alt-Backspace: tmux, xterm"},
    {"\x1b\t"sv, {0xA5, 0x00}, "Alt-Tab: tmux, xterm"},

    // Control bytes: every terminal.
    {"\r"sv, {0x1C, 0x0D}, "Enter"},
    {"\t"sv, {0x0F, 0x09}, "Tab"},
    {"\x7f"sv, {0x0E, 0x08}, "Backspace, DEL being the erase character"},
    {"\x00"sv, {0x03, 0x00}, "Ctrl-2, Ctrl-Space"},
    {"\x01"sv, {0x1E, 0x01}, "Ctrl-A"},
    {"\x02"sv, {0x30, 0x02}, "Ctrl-B"},
    {"\x03"sv, {0x2E, 0x03}, "Ctrl-C"},
    {"\x04"sv, {0x20, 0x04}, "Ctrl-D"},
    {"\x05"sv, {0x12, 0x05}, "Ctrl-E"},
    {"\x06"sv, {0x21, 0x06}, "Ctrl-F"},
    {"\x07"sv, {0x22, 0x07}, "Ctrl-G"},
    {"\x08"sv, {0x23, 0x08}, "Ctrl-H, when it is not the erase character"},
    {"\x0b"sv, {0x25, 0x0B}, "Ctrl-K"},
    {"\x0c"sv, {0x26, 0x0C}, "Ctrl-L"},
    {"\x0e"sv, {0x31, 0x0E}, "Ctrl-N"},
    {"\x0f"sv, {0x18, 0x0F}, "Ctrl-O"},
    {"\x10"sv, {0x19, 0x10}, "Ctrl-P"},
    {"\x11"sv, {0x10, 0x11}, "Ctrl-Q"},
    {"\x12"sv, {0x13, 0x12}, "Ctrl-R"},
    {"\x13"sv, {0x1F, 0x13}, "Ctrl-S"},
    {"\x14"sv, {0x14, 0x14}, "Ctrl-T"},
    {"\x15"sv, {0x16, 0x15}, "Ctrl-U"},
    {"\x16"sv, {0x2F, 0x16}, "Ctrl-V"},
    {"\x17"sv, {0x11, 0x17}, "Ctrl-W"},
    {"\x18"sv, {0x2D, 0x18}, "Ctrl-X"},
    {"\x19"sv, {0x15, 0x19}, "Ctrl-Y"},
    {"\x1a"sv, {0x2C, 0x1A}, "Ctrl-Z"},
    {"\x1c"sv, {0x2B, 0x1C}, "Ctrl-Backslash"},
    {"\x1d"sv, {0x1B, 0x1D}, "Ctrl-]"},
    {"\x1e"sv, {0x07, 0x1E}, "Ctrl-6 (Ctrl-^)"},
    {"\x1f"sv, {0x0C, 0x1F}, "Ctrl-- (Ctrl-_)"},

    // Printable characters on the key of the US layout.
    {"a"sv, {0x1E, 'a'}, "a"},
    {"A"sv, {0x1E, 'A'}, "Shift-A"},
    {"q"sv, {0x10, 'q'}, "q"},
    {"m"sv, {0x32, 'm'}, "m"},
    {"Z"sv, {0x2C, 'Z'}, "Shift-Z"},
    {"E"sv, {0x12, 'E'}, "E of an exponent"},
    {"d"sv, {0x20, 'd'}, "d of an exponent"},
    {"1"sv, {0x02, '1'}, "1"},
    {"9"sv, {0x0A, '9'}, "9"},
    {"0"sv, {0x0B, '0'}, "0"},
    {" "sv, {0x39, ' '}, "Space"},
    {"."sv, {0x34, '.'}, "full stop"},
    {","sv, {0x33, ','}, "comma"},
    {"-"sv, {0x0C, '-'}, "minus"},
    {"+"sv, {0x0D, '+'}, "Shift-="},
    {"&"sv, {0x08, '&'}, "Shift-7"},
    {"%"sv, {0x06, '%'}, "Shift-5"},
    {"!"sv, {0x02, '!'}, "Shift-1"},
    {"\""sv, {0x28, '"'}, "Shift-apostrophe"},
    {"~"sv, {0x29, '~'}, "Shift-backquote"},
    {"\\"sv, {0x2B, '\\'}, "backslash"},
    {"/"sv, {0x35, '/'}, "slash"},
    {"{"sv, {0x1A, '{'}, "Shift-["},

    // Text in UTF-8, mapped to code page 437.
    {"\xc3\xa9"sv, {0x00, 0x82}, "e acute"},
    {"\xe2\x96\xa0"sv, {0x00, 0xFE}, "black square"},
    {"\xce\xb1"sv, {0x00, 0xE0}, "alpha: a typed E0h, not a grey key"},
    {"\xc2\xa0"sv, {0x00, 0xFF}, "no-break space"},

    // The VT100 keypad's forms in keypad transmit mode. The digits and the
    // decimal key send them with NumLock off (st, mlterm): their cursor
    // functions, from the keypad (character 00h).
    {"\x1bOp"sv, {0x52, 0x00}, "keypad 0 with NumLock off: Ins"},
    {"\x1bOq"sv, {0x4F, 0x00}, "keypad 1 with NumLock off: End (mlterm)"},
    {"\x1bOr"sv, {0x50, 0x00}, "keypad 2 with NumLock off: Down (st)"},
    {"\x1bOs"sv, {0x51, 0x00}, "keypad 3 with NumLock off: PgDn"},
    {"\x1bOt"sv, {0x4B, 0x00}, "keypad 4 with NumLock off: Left (st, mlterm)"},
    {"\x1bOv"sv, {0x4D, 0x00}, "keypad 6 with NumLock off: Right (st, mlterm)"},
    {"\x1bOw"sv, {0x47, 0x00}, "keypad 7 with NumLock off: Home (mlterm)"},
    {"\x1bOx"sv, {0x48, 0x00}, "keypad 8 with NumLock off: Up (st)"},
    {"\x1bOy"sv, {0x49, 0x00}, "keypad 9 with NumLock off: PgUp"},
    {"\x1bOn"sv, {0x53, 0x00}, "keypad decimal key with NumLock off: Del (mlterm)"},
    // Enter and the operators, whatever NumLock is.
    {"\x1bOM"sv, {0xE0, 0x0D}, "keypad Enter (alacritty, xterm in transmit mode)"},
    {"\x1bOj"sv, {0x37, '*'}, "keypad *"},
    {"\x1bOk"sv, {0x4E, '+'}, "keypad +"},
    {"\x1bOl"sv, {0x53, ','}, "keypad comma: the decimal key of a comma layout"},
    {"\x1bOm"sv, {0x4A, '-'}, "keypad -"},
    {"\x1bOo"sv, {0xE0, '/'}, "keypad /"},
    // alacritty sends LF for the keypad's Enter in every mode.
    {"\n"sv, {0xE0, 0x0D}, "keypad Enter (alacritty), Ctrl-J"},

    // st's forms while the keypad is not in transmit mode: the terminal's
    // editing functions for the keys.
    {"\x1b[4h"sv, {0x52, 0xE0}, "Ins: st (insert mode on)"},
    {"\x1b[4l"sv, {0x52, 0xE0}, "Shift-Ins: st (insert mode off)"},
    {"\x1b[L"sv, {0x92, 0xE0}, "Ctrl-Ins: st (insert a line)"},
    {"\x1b[P"sv, {0x53, 0xE0}, "Del: st (delete a character)"},
    {"\x1b[2K"sv, {0x53, 0xE0}, "Shift-Del: st (erase the line)"},
    {"\x1b[M"sv, {0x93, 0xE0}, "Ctrl-Del: st (delete a line)"},
    {"\x1b[K"sv, {0x4F, 0xE0}, "Shift-End: st (erase to the end of the line)"},
    {"\x1b[J"sv, {0x75, 0xE0}, "Ctrl-End: st (erase to the end of the screen)"},
    {"\x1b[2J"sv, {0x47, 0xE0}, "Shift-Home: st (erase the screen)"},
    {"\x1b\x1b[P"sv, {0xA3, 0x00}, "Alt-Del: st's form after Esc"},

    // xterm's eight-bit meta (without metaSendsEscape) sends Alt-2 as U+00B2:
    // a character of its own, FDh, which a user can type as well.
    {"\xc2\xb2"sv, {0x00, 0xFD}, "superscript two"},
};

// A modifier parameter in these rows is 1 plus a sum of bits: Shift 1, Alt 2, Ctrl 4, Meta 8. So
// "\x1b[1;5D" carries 5 - 1 = 4, Ctrl, and gives 73/E0, while "\x1b[1;7D" carries 6, Alt and Ctrl
// together, and gives the Alt key 9B/00.
TEST(KeyboardDecoderTable, EachSequenceIsOneKey) {
  for (const Row& row : kRows) {
    // A new decoder for each row keeps a state left by one row from helping or hurting the next.
    // Built without an argument it treats DEL as the erase character, which the Backspace and
    // Ctrl-H rows rely on.
    KeyboardDecoder decoder;
    decoder.feed(row.bytes);
    EXPECT_EQ(text_of(drain(decoder)), text_of({row.key})) << row.what;
    // The right key alone is not enough: a decoder that gave the key but still waited for more
    // would delay or distort the next input. This must hold without a timeout, so every row has to
    // be complete by its last byte.
    EXPECT_FALSE(decoder.has_partial()) << row.what;
  }
}

// A prefix that is a key in its own right must stay back while more may follow. For "\x1b[1;5D"
// the first five bytes may give neither Esc nor Alt-[, and the sixth gives Ctrl-Left alone.
TEST(KeyboardDecoderTable, ByteAtATimeGivesTheSameKey) {
  for (const Row& row : kRows) {
    EXPECT_EQ(text_of(decode_bytewise(row.bytes)), text_of({row.key})) << row.what;
  }
}

// All rows in one stream: no sequence swallows or changes the next, however
// the stream is cut.
TEST(KeyboardDecoderTable, OneStreamCutAnywhereGivesEveryKeyInOrder) {
  // The stream and the expected keys grow together in table order, so a row added to the table is
  // covered here too. A row that needed a timeout to finish could not stand in the table, since
  // its last bytes would join the first bytes of the next row.
  std::string stream;
  std::vector<Key> expected;
  for (const Row& row : kRows) {
    stream += row.bytes;
    expected.push_back(row.key);
  }
  EXPECT_EQ(text_of(decode_whole(stream)), text_of(expected));
  EXPECT_EQ(text_of(decode_bytewise(stream)), text_of(expected));

  // The fixed seed makes a failing trial come back on the next run with the same standard library.
  // The distribution's results are not fixed by the C++ standard, so another library may cut the
  // stream at other places.
  std::mt19937 random(20260101);
  for (int trial = 0; trial < 50; ++trial) {
    KeyboardDecoder decoder;
    std::size_t at = 0;
    while (at < stream.size()) {
      // Pieces of 1 to 7 bytes cut inside most longer sequences and also put the end of one
      // together with the start of the next in one feed.
      const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 7)(random);
      // substr shortens the last piece to what is left, so at may pass the end of the stream
      // afterwards; the loop condition then stops before substr could be called with a start out
      // of range.
      decoder.feed(std::string_view(stream).substr(at, piece));
      at += piece;
    }
    // The keys are read once, after the last piece, so this also requires the decoder to queue the
    // keys of the whole table in order while nobody takes them.
    EXPECT_EQ(text_of(drain(decoder)), text_of(expected)) << "trial " << trial;
  }
}

// The range is 20h to 7Eh, 95 characters. DEL is left out because it is the erase character here
// and gives Backspace, whose character is 08h and not 7Fh.
TEST(KeyboardDecoderTable, EveryPrintableAsciiByteIsItsOwnCharacterOnAKey) {
  for (int c = 0x20; c < 0x7F; ++c) {
    const auto keys = decode_whole(std::string(1, static_cast<char>(c)));
    // ASSERT rather than EXPECT, because the lines below read keys[0], which does not exist if the
    // byte was dropped.
    ASSERT_EQ(keys.size(), 1U) << c;
    EXPECT_EQ(keys[0].character, c);
    // Scan code 0 is what text without a key on the US layout carries, such as 00/82 for e acute.
    // A printable ASCII character must not fall into that group.
    EXPECT_NE(keys[0].scan, 0) << "no key for character " << c;
  }
}

// ---------------------------------------------------------------- Esc

struct EscCase {
  // One input seen in two phases: the keys ready straight after feeding, whether bytes are still
  // held then, and the further keys that the timeout releases. Keys listed before the timeout must
  // not come out again after it.
  std::string_view bytes;
  std::vector<Key> before_timeout;
  bool held;
  std::vector<Key> after_timeout;
  const char* what;
};

// A terminal sends the same first byte for the Esc key and for a cursor key, so only a pause can
// tell them apart. The test plays that pause by calling timeout itself and needs no clock.
TEST(KeyboardDecoderEsc, HeldBytesWaitForTheTimeout) {
  const Key esc{0x01, 0x1B};
  // Three outcomes occur at the timeout. A prefix that is also a typed key becomes that key: Esc [
  // is Alt-[, 1A/00. After two Escs, the first is a key of its own and the second goes with what
  // follows. Anything cut short beyond that, such as "\x1b[1;5", gives nothing, since no single
  // key sends it and its digits must not appear as typed text.
  const std::vector<EscCase> cases = {
      {"\x1b"sv, {}, true, {esc}, "a lone Esc"},
      {"\x1b\x1b"sv, {}, true, {esc, esc}, "Esc twice"},
      {"\x1b["sv, {}, true, {{0x1A, 0x00}}, "Esc [ alone is Alt-["},
      {"\x1bO"sv, {}, true, {{0x18, 0x00}}, "Esc O alone is Alt-O"},
      {"\x1b\x1b["sv, {}, true, {esc, {0x1A, 0x00}}, "Esc, then Alt-["},
      {"\x1b\x1bO"sv, {}, true, {esc, {0x18, 0x00}}, "Esc, then Alt-O"},
      {"x\x1b"sv, {{0x2D, 'x'}}, true, {esc}, "a key before the Esc is not held"},
      {"\x1b[1;5"sv, {}, true, {}, "a sequence cut short is dropped"},
      {"\x1bO2"sv, {}, true, {}, "an SS3 sequence cut short is dropped"},
      {"\x1b[["sv, {}, true, {}, "a Linux console function key cut short is dropped"},
      {"\x1b\x1b[1"sv, {}, true, {}, "an Alt sequence cut short is dropped"},
      {"\xe2\x96"sv, {}, true, {}, "a UTF-8 character cut short is dropped"},
      {"\x1b\xc3\xa9"sv, {esc, {0x00, 0x82}}, false, {}, "Esc before UTF-8 stays Esc"},
      {"\x1b[A"sv, {{0x48, 0xE0}}, false, {}, "a complete sequence needs no wait"},
      {""sv, {}, false, {}, "nothing held"},
  };
  for (const EscCase& c : cases) {
    KeyboardDecoder decoder;
    decoder.feed(c.bytes);
    // Draining here separates the phases; otherwise keys ready early and keys released by the
    // timeout would be mixed and a key held too long would go unnoticed.
    EXPECT_EQ(text_of(drain(decoder)), text_of(c.before_timeout)) << c.what;
    // This is the state a caller can use to decide whether to wait at all. For "x\x1b" it is true
    // although the x has already been handed out.
    EXPECT_EQ(decoder.has_partial(), c.held) << c.what;
    // Called for the rows with nothing held as well, where it must add no key, so a timeout that
    // comes when the input is already settled does no harm.
    decoder.timeout();
    EXPECT_EQ(text_of(drain(decoder)), text_of(c.after_timeout)) << c.what;
    EXPECT_FALSE(decoder.has_partial()) << c.what;
  }
}

// The pieces of Ctrl-Left arrive as "\x1b", "[", "1;5" and "D". Each feed but the last leaves the
// sequence open, and as long as timeout is not called the wait may go on through any of these
// cuts.
TEST(KeyboardDecoderEsc, SequenceArrivingInPiecesIsNotAnEsc) {
  KeyboardDecoder decoder;
  decoder.feed("\x1b");
  EXPECT_TRUE(decoder.has_partial());
  // Held bytes must not be visible as a key: an Esc handed out here could not be taken back when
  // the "[" arrives.
  EXPECT_FALSE(decoder.next().has_value());
  decoder.feed("[");
  EXPECT_TRUE(decoder.has_partial());
  decoder.feed("1;5");
  EXPECT_TRUE(decoder.has_partial());
  decoder.feed("D");
  // The final byte settles the sequence inside feed itself; has_partial is false before any key
  // has been taken.
  EXPECT_FALSE(decoder.has_partial());
  EXPECT_EQ(text_of(drain(decoder)), text_of({{0x73, 0xE0}}));
}

// The opposite of the case above: once the timeout has made the Esc a key, the same bytes that
// would have finished an arrow key are plain typing.
TEST(KeyboardDecoderEsc, TimeoutSplitsEscFromWhatFollows) {
  KeyboardDecoder decoder;
  decoder.feed("\x1b");
  decoder.timeout();
  decoder.feed("[A");
  // Three keys instead of Up: Esc, "[" as 1A/5B and "A" as 1E/41. They are drained together, so
  // the Esc released by the timeout must also stand in front of the keys fed later.
  EXPECT_EQ(text_of(drain(decoder)), text_of({{0x01, 0x1B}, {0x1A, '['}, {0x1E, 'A'}}));

  // The same decoder goes on, which shows that a timeout leaves it ready for a new Esc.
  decoder.feed("\x1b");
  decoder.timeout();
  decoder.feed("a");
  EXPECT_EQ(text_of(drain(decoder)), text_of({{0x01, 0x1B}, {0x1E, 'a'}}))
      << "Esc then a, not Alt-A";
}

// --------------------------------------------------------------- UTF-8

TEST(KeyboardDecoderText, CharactersWithoutACodePageFormAndBrokenUtf8AreDropped) {
  struct Case {
    std::string_view bytes;
    const char* what;
  };
  // Several entries would give a plausible value if only the payload bits were joined: C0 AF gives
  // 2Fh, a slash, ED A0 80 gives U+D800 and F4 90 80 80 gives U+110000. They have to be refused
  // for their form or range, not for failing to add up.
  const std::vector<Case> dropped = {
      {"\xe2\x82\xac"sv, "euro sign: no code page 437 form"},
      {"\xf0\x9f\x98\x80"sv, "emoji: no code page 437 form"},
      {"\xc2\x80"sv, "a C1 control"},
      {"\x80"sv, "a lone continuation byte"},
      {"\x9b"sv, "the 8-bit CSI byte"},
      {"\xc0\xaf"sv, "an overlong slash"},
      {"\xe0\x80\xaf"sv, "an overlong slash in three bytes"},
      {"\xed\xa0\x80"sv, "a surrogate"},
      {"\xf4\x90\x80\x80"sv, "beyond U+10FFFF"},
      {"\xf5\x80\x80\x80"sv, "a lead byte that no character has"},
      {"\xff"sv, "FFh"},
  };
  for (const Case& c : dropped) {
    // The digits around the bytes show both kinds of damage: a missing 2 means that the broken
    // character swallowed its neighbour, and an extra key means that part of it was taken as
    // input.
    const std::string stream = "1" + std::string(c.bytes) + "2";
    const std::vector<Key> expected = {{0x02, '1'}, {0x03, '2'}};
    EXPECT_EQ(text_of(decode_whole(stream)), text_of(expected)) << c.what;
    // Fed singly, the decoder has to refuse a character with only part of it seen, and the result
    // must be the same as when all of it was there at once.
    EXPECT_EQ(text_of(decode_bytewise(stream)), text_of(expected)) << c.what;
  }
}

// When a byte cannot continue the character being collected, the bytes so far are dropped but the
// byte itself starts afresh. Dropping it too would lose a key the user typed.
TEST(KeyboardDecoderText, ByteThatBreaksACharacterIsDecodedAnew) {
  // The literal is in two parts because "\xc3A" would be read as one long hexadecimal escape. C3h
  // expects a continuation byte, and A is none, so A comes out alone.
  EXPECT_EQ(text_of(decode_whole("\xc3"
                                 "A")),
            text_of({{0x1E, 'A'}}));
  // E2 96 waits for a third byte; the Esc ends that wait and opens the sequence for Up.
  EXPECT_EQ(text_of(decode_whole("\xe2\x96\x1b[A")), text_of({{0x48, 0xE0}}));
  // C3h is itself a lead byte, so it breaks the character begun by E2h and then forms e acute, 82h
  // in code page 437, with A9h.
  EXPECT_EQ(text_of(decode_whole("\xe2\xc3\xa9")), text_of({{0x00, 0x82}}));
}

// ------------------------------------------------------ unknown sequences

TEST(KeyboardDecoderUnknown, UnknownSequencesAreConsumedWholeAndDropped) {
  struct Case {
    std::string_view bytes;
    const char* what;
  };
  // Each entry must be read to its end before it is refused. "\x1b[1;17D" has 17 - 1 = 16 as its
  // modifier, past the bits that stand for Shift, Alt, Ctrl and Meta. The key number of twenty
  // nines exceeds even 64 bits, so the digits must not wrap round to a number that is a key. In
  // "\x1b[$" the $ closes the sequence, and the b after it is typed text.
  const std::vector<Case> unknown = {
      {"\x1b[200~"sv, "bracketed paste start"},
      {"\x1b[201~"sv, "bracketed paste end"},
      {"\x1b[?1;2c"sv, "a device attributes report (private parameter)"},
      {"\x1b[I"sv, "focus in"},
      {"\x1b[O"sv, "focus out"},
      {"\x1b[E"sv, "keypad 5 without NumLock (xterm)"},
      {"\x1b[1;5E"sv, "Ctrl with keypad 5"},
      {"\x1b[G"sv, "keypad 5 (Linux console)"},
      {"\x1bOE"sv, "keypad 5 in application cursor mode"},
      {"\x1b[[F"sv, "a Linux console function key beyond F5"},
      {"\x1b[99~"sv, "a key number no terminal uses"},
      {"\x1b[35~"sv, "F21"},
      {"\x1b[27;5;9~"sv, "modifyOtherKeys Ctrl-Tab"},
      {"\x1b[97;5u"sv, "a key in the fixterms form"},
      {"\x1b[1;17D"sv, "a modifier the PC does not have (Super)"},
      {"\x1b[1;2;3A"sv, "too many parameters"},
      {"\x1b[2;5;1;1;1~"sv, "more parameters than are kept"},
      {"\x1b[3;5;1~"sv, "a key number with two more parameters"},
      {"\x1b[e"sv, "a lower-case final past rxvt's arrows"},
      {"\x1bOe"sv, "the same after SS3"},
      {"\x1b[3;A"sv, "a key number with a letter final"},
      {"\x1b[1:2A"sv, "a sub-parameter"},
      {"\x1b[2 ~"sv, "an intermediate byte"},
      {"\x1b[2;5^"sv, "an rxvt key with a modifier parameter"},
      {"\x1b[$"sv, "an rxvt final without a key number"},
      {"\x1b[1a"sv, "an rxvt arrow with a parameter"},
      {"\x1bOX"sv, "keypad = (no such key on the PC)"},
      {"\x1bOu"sv, "keypad 5 with NumLock off (st, mlterm), no key on the PC either"},
      {"\x1b[1J"sv, "an erase of the screen above, no key's form"},
      {"\x1bO5M"sv, "keypad Enter with a modifier"},
      {"\x1b\x1bOp"sv, "Alt with a keypad digit in application mode"},
      {"\x1b[99999999999999999999~"sv, "a key number too large for any integer"},
  };
  for (const Case& c : unknown) {
    // A decoder that gave up early would let the tail through as typing: "\x1b[3;5;1~" abandoned
    // at its second semicolon would leave "1~" between the a and the b. One that read too far
    // would swallow the b.
    const std::string stream = "a" + std::string(c.bytes) + "b";
    const std::vector<Key> expected = {{0x1E, 'a'}, {0x30, 'b'}};
    EXPECT_EQ(text_of(decode_whole(stream)), text_of(expected)) << c.what;
    EXPECT_EQ(text_of(decode_bytewise(stream)), text_of(expected)) << c.what;
  }
}

// Differs from the unknown sequences in that these never reach a final byte: a byte that cannot
// belong to a sequence arrives first, and that byte must survive as input.
TEST(KeyboardDecoderUnknown, ByteThatBreaksASequenceIsDecodedAnew) {
  struct Case {
    std::string_view bytes;
    std::vector<Key> keys;
    const char* what;
  };
  // What becomes of the bytes before the break follows the timeout's rule. Esc [ and Esc O with
  // nothing after them are still Alt-[ and Alt-O, so "\x1b[\r" gives two keys, 1A/00 and 1C/0D.
  // With a parameter already read, as in "\x1b[2\r", the beginning is dropped and Enter is the
  // only key.
  const std::vector<Case> cases = {
      {"\x1b[1;\x01"sv, {{0x1E, 0x01}}, "a control byte inside a sequence"},
      {"\x1b[1;5\x1b[A"sv, {{0x48, 0xE0}}, "a new sequence inside a sequence"},
      {"\x1b[2\r"sv, {{0x1C, 0x0D}}, "Enter inside a sequence"},
      {"\x1b[\r"sv, {{0x1A, 0x00}, {0x1C, 0x0D}}, "Esc [ and Enter: Alt-[ then Enter"},
      {"\x1bO\t"sv, {{0x18, 0x00}, {0x0F, 0x09}}, "Esc O and Tab: Alt-O then Tab"},
      {"\x1bO "sv, {{0x18, 0x00}, {0x39, ' '}}, "Esc O and a blank: Alt-O then the blank"},
      {"\x1b[[\x01"sv, {{0x1E, 0x01}}, "a control byte in a Linux console function key"},
      {"\x1b\x1bx"sv, {{0x01, 0x1B}, {0x2D, 0x00}}, "Esc, then Alt-X"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(decode_whole(c.bytes)), text_of(c.keys)) << c.what;
    // Here the breaking byte comes in a feed of its own, so the decision about the held prefix is
    // made from stored state and not by looking ahead in the buffer.
    EXPECT_EQ(text_of(decode_bytewise(c.bytes)), text_of(c.keys)) << c.what;
  }
}

// A sequence longer than any key's must still be followed to its end. If the decoder simply let go
// of it at some length, the remaining digits would come out as typed 1s.
TEST(KeyboardDecoderUnknown, OverlongSequenceIsDroppedUpToItsFinalByte) {
  // The final A would mean Up in a short sequence. After 300 digits it only ends the sequence and
  // gives no key.
  const std::string overlong = "\x1b[" + std::string(300, '1') + "A";
  const std::vector<Key> expected = {{0x1E, 'a'}, {0x30, 'b'}};
  EXPECT_EQ(text_of(decode_whole("a" + overlong + "b")), text_of(expected));
  EXPECT_EQ(text_of(decode_bytewise("a" + overlong + "b")), text_of(expected));

  // Held bytes stay few however long the sequence runs.
  KeyboardDecoder decoder;
  // Semicolons open a new parameter each, so this runs past the number of parameters as well as
  // past the length of a usual sequence. The decoder must still report that it is inside one.
  decoder.feed("\x1b[" + std::string(100, ';'));
  EXPECT_TRUE(decoder.has_partial());
  // The second feed continues the same overlong sequence with 100 more parameter bytes, then
  // breaks it with 01h. That byte gets the treatment it has in a short sequence and becomes
  // Ctrl-A, 1E/01.
  decoder.feed(std::string(100, '2') + "\x01");
  EXPECT_FALSE(decoder.has_partial());
  EXPECT_EQ(text_of(drain(decoder)), text_of({{0x1E, 0x01}})) << "the breaking byte is a key";
}

// Without a final byte, only the timeout can end an overlong sequence. Otherwise the decoder would
// go on treating later typing as parameters.
TEST(KeyboardDecoderUnknown, TimeoutEndsAnOverlongSequence) {
  KeyboardDecoder decoder;
  decoder.feed("\x1b[" + std::string(100, '1'));
  EXPECT_TRUE(decoder.has_partial());
  decoder.timeout();
  EXPECT_FALSE(decoder.has_partial());
  // Digits are the telling input here: they are valid parameter bytes and would vanish if the
  // timeout had left any of the old sequence behind.
  decoder.feed("12");
  EXPECT_EQ(text_of(drain(decoder)), text_of({{0x02, '1'}, {0x03, '2'}}));
}

// ------------------------------------------------------ erase character

TEST(KeyboardDecoderErase, TheTerminalsEraseCharacterIsBackspace) {
  // The erase character is given to the decoder when it is built, so each case builds its own
  // through decode_whole.
  struct Case {
    std::uint8_t erase;
    std::string_view bytes;
    Key key;
    const char* what;
  };
  // The erase byte wins over its usual meaning when it is a control byte that can serve: with 17h,
  // Ctrl-W becomes Backspace, 0E/08, and DEL moves to Ctrl-Backspace, 0E/7F. NUL, Esc and CR are
  // refused, and DEL is Backspace in the NUL and Esc cases. A printable one such as # is not taken
  // either, or that character could not be typed.
  const std::vector<Case> cases = {
      {0x7F, "\x7f"sv, {0x0E, 0x08}, "DEL erases: Backspace"},
      {0x7F, "\x08"sv, {0x23, 0x08}, "DEL erases: Ctrl-H stays Ctrl-H"},
      {0x08, "\x08"sv, {0x0E, 0x08}, "Ctrl-H erases: Backspace"},
      {0x08, "\x7f"sv, {0x0E, 0x7F}, "Ctrl-H erases: DEL is Ctrl-Backspace"},
      {0x08, "\x1b\x08"sv, {0x0E, 0x00}, "Ctrl-H erases: Esc and it is Alt-Backspace"},
      {0x17, "\x17"sv, {0x0E, 0x08}, "an unusual erase character is still Backspace"},
      {0x17, "\x7f"sv, {0x0E, 0x7F}, "then DEL is Ctrl-Backspace"},
      {0x00, "\x7f"sv, {0x0E, 0x08}, "erase disabled: DEL is taken"},
      {0x00, "\x00"sv, {0x03, 0x00}, "erase disabled: NUL stays Ctrl-2"},
      {0x1B, "\x7f"sv, {0x0E, 0x08}, "Esc cannot erase: DEL is taken"},
      {0x0D, "\r"sv, {0x1C, 0x0D}, "CR cannot erase: it stays Enter"},
      {0x0A, "\n"sv, {0x0E, 0x08}, "LF erases: Backspace, not the keypad's Enter"},
      {'#', "#"sv, {0x04, '#'}, "a printable erase character stays a character"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_of(decode_whole(c.bytes, c.erase)), text_of({c.key})) << c.what;
  }
}

// ------------------------------------------------- splitting in general

// Random bytes rich in the bytes of sequences: fed whole, fed one byte at a
// time and fed in random pieces, they give the same keys.
TEST(KeyboardDecoderSplit, SameKeysHoweverTheBytesArrive) {
  // Repeated characters are drawn more often: Esc, [ and O stand three times each, so that
  // sequences really form. The s suffix keeps the zero byte in the middle; a string built from the
  // plain literal would end there and lose the UTF-8 bytes after it.
  const std::string alphabet =
      "\x1b\x1b\x1b[[[OOO;;~~$^@1235789ABCDEFHPQRSZabcdjmpxq \r\t\x7f\x01"
      "\x08\x00\x80\xa9\xc3\xe2\x96\xa0\xf0\x9f"s;
  std::mt19937 random(1234);
  for (int trial = 0; trial < 500; ++trial) {
    std::string bytes;
    // Both ends are included, so an empty input occurs too, and it must give no keys in any of the
    // three ways.
    const auto length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      // The upper bound is size() - 1 because the distribution can return its upper bound as well.
      bytes += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    }
    KeyboardDecoder pieces;
    std::size_t at = 0;
    while (at < bytes.size()) {
      // Short pieces of 1 to 5 bytes make cuts inside a prefix frequent, which is where held state
      // matters.
      const std::size_t piece = std::uniform_int_distribution<std::size_t>(1, 5)(random);
      pieces.feed(std::string_view(bytes).substr(at, piece));
      at += piece;
    }
    // None of the three ways calls timeout, so input that ends in an open prefix leaves the same
    // bytes unreported in each, and the lists can still be compared directly.
    const auto whole = decode_whole(bytes);
    EXPECT_EQ(text_of(decode_bytewise(bytes)), text_of(whole)) << trial;
    // These keys were left in the queue until all pieces were in, while the bytewise run took them
    // as they appeared, so the time of reading must not change the result either.
    EXPECT_EQ(text_of(drain(pieces)), text_of(whole)) << trial;
  }
}

}  // namespace
