#include "terminal/keyboard_decoder.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "pc/control_codes.hpp"
#include "pc/cp437.hpp"
#include "pc/key_forms.hpp"
#include "pc/scan_codes.hpp"

namespace loncalc::terminal {
using pc::alt_form;
using pc::control_key;
using pc::function_named;
using pc::kAlt;
using pc::kCtrl;
using pc::Key;
using pc::keypad_cursor_key;
using pc::keypad_typing_key;
using pc::kShift;
using pc::Named;
using pc::pc_key;
using pc::printable_scan;
using pc::unicode_to_cp437;
namespace control = pc::control;
namespace scan = pc::scan;

namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kDel = 0x7F;

// A sequence that runs on this long without its final byte is not a key of
// any terminal; it is dropped up to its final byte without being held.
constexpr std::size_t kLongestSequence = 32;

std::uint8_t byte(char c) {
  return static_cast<std::uint8_t>(c);
}

// ---------------------------------------------------------------- one byte

// An ASCII byte (00h..7Fh) as a key.
Key byte_key(std::uint8_t c, std::uint8_t erase) {
  if (c == erase) return {scan::backspace, 0x08};
  if (c < 0x20 || c == kDel) return control_key(c);
  return {printable_scan(c), c};
}

// ------------------------------------------------------- named terminal keys

// The xterm modifier parameter: 1 + (Shift 1 | Alt 2 | Ctrl 4 | Meta 8). Meta
// is taken as Alt; higher bits are modifiers the PC does not have.
std::optional<std::uint8_t> modifiers_of(unsigned parameter) {
  if (parameter <= 1) return std::uint8_t{0};
  const unsigned mask = parameter - 1;
  if (mask > 15) return std::nullopt;
  std::uint8_t m = 0;
  if (mask & 1) m |= kShift;
  if (mask & (2 | 8)) m |= kAlt;
  if (mask & 4) m |= kCtrl;
  return m;
}

// ------------------------------------------------------------ parameters

struct Params {
  std::array<unsigned, 4> value{};  // 0 where a parameter was left empty
  std::size_t count = 0;
};

// Decimal parameters separated by ';'. Private markers, sub-parameters and
// intermediate bytes belong to no key.
std::optional<Params> parse_params(std::string_view body) {
  Params p;
  if (body.empty()) return p;
  p.count = 1;
  for (const char ch : body) {
    if (ch >= '0' && ch <= '9') {
      unsigned& v = p.value[p.count - 1];
      v = std::min(v * 10 + static_cast<unsigned>(ch - '0'), 10000U);
    } else if (ch == ';' && p.count < p.value.size()) {
      ++p.count;
    } else {
      return std::nullopt;
    }
  }
  return p;
}

// The modifiers of a key sent with a letter final: "CSI 1;5D", or the older
// "CSI 5D" whose only parameter is the modifier.
std::optional<std::uint8_t> letter_modifiers(const Params& p) {
  if (p.count == 0) return std::uint8_t{0};
  if (p.count == 1) return modifiers_of(p.value[0]);
  if (p.count == 2 && p.value[0] <= 1) return modifiers_of(p.value[1]);
  return std::nullopt;
}

std::optional<Named> letter_named(std::uint8_t final) {
  switch (final) {
    case 'A':
      return Named::up;
    case 'B':
      return Named::down;
    case 'C':
      return Named::right;
    case 'D':
      return Named::left;
    case 'H':
      return Named::home;
    case 'F':
      return Named::end;
    case 'P':
      return Named::f1;
    case 'Q':
      return Named::f2;
    case 'R':
      return Named::f3;
    case 'S':
      return Named::f4;
    default:
      return std::nullopt;
  }
}

std::optional<Key> letter_key(const Params& p, std::uint8_t final, std::uint8_t extra) {
  const auto named = letter_named(final);
  const auto modifiers = letter_modifiers(p);
  if (!named || !modifiers) return std::nullopt;
  return pc_key(*named, *modifiers | extra);
}

struct Numbered {
  Named key;
  std::uint8_t modifiers = 0;
};

// The key numbers of "CSI n~".
std::optional<Numbered> numbered_key(unsigned n) {
  switch (n) {
    case 1:
    case 7:
      return Numbered{Named::home};  // VT220 Find (tmux, Linux console); rxvt
    case 2:
      return Numbered{Named::insert};
    case 3:
      return Numbered{Named::del};
    case 4:
    case 8:
      return Numbered{Named::end};  // VT220 Select (tmux, Linux console); rxvt
    case 5:
      return Numbered{Named::page_up};
    case 6:
      return Numbered{Named::page_down};
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:  // rxvt and older xterm F1..F5
      return Numbered{function_named(static_cast<int>(n) - 10)};
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Numbered{function_named(static_cast<int>(n) - 11)};
    case 23:
      return Numbered{Named::f11};
    case 24:
      return Numbered{Named::f12};
    // Shift-F3..Shift-F10 as the Linux console and rxvt send them (F13..F20).
    case 25:
    case 26:
      return Numbered{function_named(static_cast<int>(n) - 22), kShift};
    case 28:
    case 29:
      return Numbered{function_named(static_cast<int>(n) - 23), kShift};
    case 31:
    case 32:
    case 33:
    case 34:
      return Numbered{function_named(static_cast<int>(n) - 24), kShift};
    default:
      return std::nullopt;
  }
}

// "CSI n~", "CSI n;m~"; rxvt marks Shift, Ctrl and both by the finals $ ^ @.
std::optional<Key> number_key(const Params& p, std::uint8_t final, std::uint8_t extra) {
  if (p.count == 0) return std::nullopt;
  const auto numbered = numbered_key(p.value[0]);
  if (!numbered) return std::nullopt;
  std::uint8_t modifiers = numbered->modifiers | extra;
  if (final == '~') {
    if (p.count > 2) return std::nullopt;
    const auto m = modifiers_of(p.count == 2 ? p.value[1] : 1);
    if (!m) return std::nullopt;
    modifiers |= *m;
  } else {
    if (p.count != 1) return std::nullopt;
    modifiers |= final == '$' ? kShift : final == '^' ? kCtrl : kShift | kCtrl;
  }
  return pc_key(numbered->key, modifiers);
}

std::optional<Named> lower_arrow(std::uint8_t final) {  // rxvt's modified arrows
  if (final < 'a' || final > 'd') return std::nullopt;
  return static_cast<Named>(static_cast<int>(Named::up) + (final - 'a'));
}

// st's forms while the keypad is not in transmit mode: the terminal's own
// editing functions (its terminfo's non-keypad strings) for the keys that
// would do them on a terminal. Exact forms only: "CSI 2 J" is Shift-Home,
// not Ctrl-End with a modifier.
std::optional<Key> editing_function_key(std::string_view body, std::uint8_t final,
                                        std::uint8_t extra) {
  struct Form {
    std::string_view body;
    std::uint8_t final;
    Named key;
    std::uint8_t modifiers;
  };
  static constexpr Form kForms[] = {
      {"4", 'h', Named::insert, 0},       // insert mode on
      {"4", 'l', Named::insert, kShift},  // insert mode off
      {"", 'L', Named::insert, kCtrl},    // insert a line
      {"", 'P', Named::del, 0},           // delete a character
      {"2", 'K', Named::del, kShift},     // erase the line
      {"", 'M', Named::del, kCtrl},       // delete a line
      {"", 'K', Named::end, kShift},      // erase to the end of the line
      {"", 'J', Named::end, kCtrl},       // erase to the end of the screen
      {"2", 'J', Named::home, kShift},    // erase the screen
  };
  for (const Form& f : kForms)
    if (f.final == final && f.body == body) return pc_key(f.key, f.modifiers | extra);
  return std::nullopt;
}

std::optional<Key> csi_key(std::string_view body, std::uint8_t final, std::uint8_t extra) {
  if (const auto k = editing_function_key(body, final, extra)) return k;
  const auto p = parse_params(body);
  if (!p) return std::nullopt;
  switch (final) {
    case '~':
    case '$':
    case '^':
    case '@':
      return number_key(*p, final, extra);
    case 'Z': {
      const auto modifiers = letter_modifiers(*p);
      if (!modifiers) return std::nullopt;
      return pc_key(Named::back_tab, *modifiers | extra);
    }
    default:
      if (const auto arrow = lower_arrow(final)) {  // rxvt Shift-arrows
        if (p->count != 0) return std::nullopt;
        return pc_key(*arrow, kShift | extra);
      }
      return letter_key(*p, final, extra);
  }
}

// The VT100 keypad's own forms, sent in keypad transmit mode. The digit and
// decimal forms come from the keypad with NumLock off (st and mlterm send
// the digits themselves with NumLock on), so they stand for the keys' cursor
// functions, as on the PC: p Ins, q End, r Down, s PgDn, t Left, v Right,
// w Home, x Up, y PgUp, n Del, and u (the 5) no key. Enter and the operators
// are the same keys whatever NumLock is: M Enter, j * k + l , m - o /; the
// comma is the decimal key of a layout that types a comma there.
std::optional<Key> keypad_key(std::uint8_t final) {
  if (final >= 'p' && final <= 'y')
    return keypad_cursor_key(static_cast<std::uint8_t>('0' + (final - 'p')));
  switch (final) {
    case 'M':
      return keypad_typing_key(control::carriage_return);
    case 'j':
      return keypad_typing_key('*');
    case 'k':
      return keypad_typing_key('+');
    case 'l':
      return keypad_typing_key(',');
    case 'm':
      return keypad_typing_key('-');
    case 'n':
      return keypad_cursor_key('.');
    case 'o':
      return keypad_typing_key('/');
    default:
      return std::nullopt;
  }
}

std::optional<Key> ss3_key(std::string_view body, std::uint8_t final, std::uint8_t extra) {
  const auto p = parse_params(body);
  if (!p) return std::nullopt;
  if (const auto keypad = keypad_key(final)) {
    if (p->count != 0 || extra != 0) return std::nullopt;
    return keypad;
  }
  if (const auto arrow = lower_arrow(final)) {  // rxvt Ctrl-arrows
    if (p->count != 0) return std::nullopt;
    return pc_key(*arrow, kCtrl | extra);
  }
  return letter_key(*p, final, extra);
}

// ------------------------------------------------------------- the steps

struct Step {
  enum class Kind : std::uint8_t { key, drop, more } kind = Kind::more;
  std::size_t length = 0;  // bytes taken
  Key key{};
  bool skip_rest = false;  // an overlong sequence: drop what follows up to its final byte
};

Step more() {
  return {};
}
Step take(std::size_t length, Key k) {
  return {Step::Kind::key, length, k};
}
Step drop(std::size_t length) {
  return {Step::Kind::drop, length};
}
Step take_or_drop(std::size_t length, std::optional<Key> k) {
  return k ? take(length, *k) : drop(length);
}

constexpr Key kEscKey{scan::esc, kEsc};

bool is_final(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool is_csi_body(std::uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}  // parameters, intermediates
bool is_ss3_body(std::uint8_t b) {
  return b >= 0x30 && b <= 0x3F;
}
bool is_introducer(std::uint8_t b) {
  return b == '[' || b == 'O';
}
bool starts_body(std::uint8_t introducer, std::uint8_t b) {
  return introducer == '[' ? b >= 0x20 && b <= 0x7E : b >= 0x30 && b <= 0x7E;
}

// rxvt ends a Shift-modified key with '$', which is an intermediate byte
// elsewhere: after a key number alone it ends the sequence.
bool ends_shifted_rxvt_key(std::string_view body, std::uint8_t b) {
  return b == '$' && body.find_first_not_of("0123456789") == std::string_view::npos;
}

// The Linux console's F1..F5: "CSI [A".."CSI [E".
Step decode_console_function_key(std::string_view seq, bool input_ended, std::uint8_t extra) {
  if (seq.size() < 4) return input_ended ? drop(seq.size()) : more();
  const auto b = byte(seq[3]);
  if (b >= 'A' && b <= 'E') return take(4, pc_key(function_named(b - 'A' + 1), extra));
  return drop(is_final(b) ? 4 : 3);
}

// A CSI or SS3 sequence: seq[0] is Esc, seq[1] the introducer, seq[2] starts
// its body. A byte that cannot be part of it ends it: the sequence is dropped
// and that byte decoded anew.
Step decode_sequence(std::string_view seq, bool input_ended, std::uint8_t extra) {
  const bool csi = byte(seq[1]) == '[';
  if (csi && seq[2] == '[') return decode_console_function_key(seq, input_ended, extra);
  for (std::size_t i = 2; i < seq.size(); ++i) {
    const auto b = byte(seq[i]);
    if (is_final(b) || (csi && ends_shifted_rxvt_key(seq.substr(2, i - 2), b))) {
      const auto body = seq.substr(2, i - 2);
      return take_or_drop(i + 1, csi ? csi_key(body, b, extra) : ss3_key(body, b, extra));
    }
    if (!(csi ? is_csi_body(b) : is_ss3_body(b))) return drop(i);
    if (i + 1 == kLongestSequence) {
      Step s = drop(i + 1);
      s.skip_rest = true;
      return s;
    }
  }
  return input_ended ? drop(seq.size()) : more();
}

// Esc Esc followed by a sequence: a key with Alt, as rxvt and tmux send it.
// Esc Esc followed by anything else is an Esc key of its own.
Step decode_alt_sequence(std::string_view held, bool input_ended) {
  const auto inner = held.substr(1);
  if (inner.size() < 3) {
    if (input_ended || (inner.size() == 2 && !is_introducer(byte(inner[1])))) {
      return take(1, kEscKey);
    }
    return more();
  }
  const auto introducer = byte(inner[1]);
  if (!is_introducer(introducer) || !starts_body(introducer, byte(inner[2]))) {
    return take(1, kEscKey);
  }
  Step s = decode_sequence(inner, input_ended, kAlt);
  if (s.kind != Step::Kind::more) s.length += 1;
  return s;
}

Step decode_escape(std::string_view held, bool input_ended, std::uint8_t erase) {
  if (held.size() == 1) return input_ended ? take(1, kEscKey) : more();
  const auto second = byte(held[1]);
  if (is_introducer(second)) {
    // Alone, Esc [ and Esc O are Alt-[ and Alt-O.
    const Key alt = *alt_form(byte_key(second, erase));
    if (held.size() == 2) return input_ended ? take(2, alt) : more();
    if (starts_body(second, byte(held[2]))) return decode_sequence(held, input_ended, 0);
    return take(2, alt);
  }
  if (second == kEsc) return decode_alt_sequence(held, input_ended);
  if (second >= 0x80) return take(1, kEscKey);
  // Esc and a key: Alt with that key (tmux; xterm with metaSendsEscape).
  if (const auto alt = alt_form(byte_key(second, erase))) return take(2, *alt);
  return take(1, kEscKey);
}

// One UTF-8 character. Malformed bytes are dropped a maximal part at a time,
// so that the byte that breaks a character is decoded anew.
Step decode_utf8(std::string_view held, bool input_ended) {
  const auto lead = byte(held[0]);
  std::size_t continuations = 0;
  char32_t c = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuations = 1;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuations = 2;
    c = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuations = 3;
    c = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return drop(1);
  }
  for (std::size_t i = 1; i <= continuations; ++i) {
    if (i == held.size()) return input_ended ? drop(i) : more();
    const auto b = byte(held[i]);
    if (b < low || b > high) return drop(i);
    c = (c << 6) | (b & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  const auto code = unicode_to_cp437(c);
  if (!code) return drop(continuations + 1);
  return take(continuations + 1, Key{0x00, *code});
}

// A byte on its own. LF is the keypad's Enter: alacritty sends it for that
// key in every mode, and the PC's Ctrl-J, the other key that terminals send
// it for, does nothing in the line editor.
Key plain_byte_key(std::uint8_t b, std::uint8_t erase) {
  if (b == control::line_feed && b != erase) return *keypad_typing_key(control::carriage_return);
  return byte_key(b, erase);
}

Step decode_one(std::string_view held, bool input_ended, std::uint8_t erase) {
  const auto b = byte(held[0]);
  if (b == kEsc) return decode_escape(held, input_ended, erase);
  if (b >= 0x80) return decode_utf8(held, input_ended);
  return take(1, plain_byte_key(b, erase));
}

bool usable_erase(std::uint8_t c) {
  return c == kDel || (c >= 0x01 && c < 0x20 && c != 0x0D && c != kEsc);
}

}  // namespace

KeyboardDecoder::KeyboardDecoder(std::uint8_t erase_character)
    : erase_(usable_erase(erase_character) ? erase_character : kDel) {}

void KeyboardDecoder::feed(std::string_view bytes) {
  held_.append(bytes);
  decode(false);
}

std::optional<Key> KeyboardDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  const Key k = keys_.front();
  keys_.pop_front();
  return k;
}

bool KeyboardDecoder::has_partial() const {
  return !held_.empty() || skipping_;
}

void KeyboardDecoder::timeout() {
  decode(true);
  skipping_ = false;
}

void KeyboardDecoder::decode(bool input_ended) {
  std::string_view rest = held_;
  while (!rest.empty()) {
    if (skipping_) {
      const auto b = byte(rest[0]);
      if (is_csi_body(b) || is_final(b)) rest.remove_prefix(1);
      if (!is_csi_body(b)) skipping_ = false;
      continue;
    }
    const Step step = decode_one(rest, input_ended, erase_);
    if (step.kind == Step::Kind::more) break;
    if (step.kind == Step::Kind::key) keys_.push_back(step.key);
    rest.remove_prefix(step.length);
    skipping_ = step.skip_rest;
  }
  held_.erase(0, held_.size() - rest.size());
}

}  // namespace loncalc::terminal
