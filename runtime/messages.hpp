#pragma once
// The message table: every fixed text of the system under its 16-bit id
// (class x 256 + number), stored as one block and looked up by reading it
// from its first entry.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace loncalc::runtime {

namespace message {
inline constexpr std::uint16_t redo_from_start = 0x8000;
inline constexpr std::uint16_t hit_any_key = 0x8007;
inline constexpr std::uint16_t in = 0x8008;
inline constexpr std::uint16_t module = 0x800B;
inline constexpr std::uint16_t at_address = 0x800C;
inline constexpr std::uint16_t break_text = 0x800D;
inline constexpr std::uint16_t unprintable = 0x10FF;
}  // namespace message

// The message id of an error code's text: an ordinary run-time error is
// raised with class 0, and its text stands under class 0x10.
std::uint16_t error_message_id(std::uint16_t code);

// The text under `id` exactly as stored, or nullopt when the table has none.
// Class 0 is not translated here: callers ask for 0x10nn.
std::optional<std::string_view> message_text(std::uint16_t id);

// The stored block itself.
std::span<const std::uint8_t> message_block();

}  // namespace loncalc::runtime
