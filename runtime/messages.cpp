/*
 * Holds the program's message texts and finds them by id. The entry list is packed at compile time
 * into one constant byte block: a marker, then for each entry a two-byte id, the text and a zero
 * byte, and last an end id. message_text scans that block, not the list, so its steps must match
 * the layout that make_block writes. An error number goes through error_message_id first to become
 * an id of the table.
 */
#include "runtime/messages.hpp"

#include <array>
#include <cstddef>

namespace loncalc::runtime {
namespace {

struct Entry {
  std::uint16_t id;
  std::string_view text;
};

// Every text exactly as the program shows it, in ascending id order. The
// block below is built from this list at compile time, so the two can never
// disagree.
constexpr Entry kEntries[] = {
    // Run-time errors by number.
    {0x1002, "Syntax error"},
    {0x1003, "RETURN without GOSUB"},
    {0x1004, "Out of DATA"},
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x1009, "Subscript out of range"},
    {0x100A, "Duplicate definition"},
    {0x100B, "Division by zero"},
    {0x100D, "Type mismatch"},
    {0x100E, "Out of string space"},
    {0x1010, "String formula too complex"},
    {0x1013, "No RESUME"},
    {0x1014, "RESUME without error"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1027, "CASE ELSE expected"},
    {0x1028, "Variable required"},
    {0x1032, "FIELD overflow"},
    {0x1033, "Internal error"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1037, "File already open"},
    {0x1038, "FIELD statement active"},
    {0x1039, "Device I/O error"},
    {0x103A, "File already exists"},
    {0x103B, "Bad record length"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x103F, "Bad record number"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1045, "Communication-buffer overflow"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x1049, "Advanced feature unavailable"},
    {0x104A, "Rename across disks"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    // Messages and the pieces of the reports.
    {0x8000, "Redo from start"},
    {0x8001, "Bytes free\r"},
    {0x8006, "Random-number seed (-32768 to 32767)"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x8009, " of "},
    {0x800A, "line "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x800D, "*Break*"},
    // Fatal errors of the run time.
    {0x9000, "String space corrupt"},
    {0x9005, "Error in EXE file"},
    {0x9006, "STOP"},
    {0x9007, "Out of stack space"},
    // The place text for a missing line number.
    {0x9400, "No line number in "},
    // Fatal start-up errors.
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during run-time initialization"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
    // Low-level fatal texts, shown after 0x9AFF.
    {0x9A00, "R6000\r\n- stack overflow\r\n"},
    {0x9A02, "R6002\r\n- floating point not loaded\r\n"},
    {0x9A03, "R6003\r\n- integer divide by 0\r\n"},
    {0x9A08, "R6008\r\n- not enough space for arguments\r\n"},
    {0x9A09, "R6009\r\n- not enough space for environment\r\n"},
    {0x9A0C, "R6012\r\n- illegal near pointer use\r\n"},
    {0x9A0D, "R6013\r\n- illegal far pointer use\r\n"},
    {0x9A0E, "R6014\r\n- control-BREAK encountered\r\n"},
    {0x9A0F, "R6015\r\n- unexpected interrupt\r\n"},
    {0x9AFF, "\r\nrun-time error "},
};

constexpr std::string_view kMarker = "<<FMSG>>";
constexpr std::uint16_t kEndOfBlock = 0xFFFF;

// Checks what the scan in message_text relies on. An entry with the end id would stop the search
// early, and a zero byte inside a text would cut it short and make the rest be read as an id.
// Strictly ascending order also rules out duplicates, of which only the first could be found.
constexpr bool entries_well_formed() {
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    if (kEntries[i].id == kEndOfBlock) return false;
    if (i > 0 && kEntries[i - 1].id >= kEntries[i].id) return false;
    for (char c : kEntries[i].text)
      if (c == '\0') return false;
  }
  return true;
}
static_assert(entries_well_formed(), "ids ascending and unique, no zero byte inside a text");

// Must count exactly what make_block writes: the marker and the two-byte end id, then id, text and
// zero byte for each entry. "Overflow" takes 2 + 8 + 1 = 11 bytes.
constexpr std::size_t block_size() {
  std::size_t size = kMarker.size() + 2;
  for (const Entry& entry : kEntries) size += 2 + entry.text.size() + 1;
  return size;
}

using Block = std::array<std::uint8_t, block_size()>;

// Low byte first, so 0x1006 is stored as 06 10; message_text puts the bytes together in the same
// order. Returns the position after the id.
constexpr std::size_t put_id(Block& block, std::size_t at, std::uint16_t id) {
  block[at] = static_cast<std::uint8_t>(id & 0xFF);
  block[at + 1] = static_cast<std::uint8_t>(id >> 8);
  return at + 2;
}

constexpr Block make_block() {
  Block block{};
  std::size_t at = 0;
  for (char c : kMarker) block[at++] = static_cast<std::uint8_t>(c);
  for (const Entry& entry : kEntries) {
    at = put_id(block, at, entry.id);
    for (char c : entry.text) block[at++] = static_cast<std::uint8_t>(c);
    block[at++] = 0;
  }
  // Fills the last two bytes that block_size() counted, so the position returned is of no further
  // use.
  put_id(block, at, kEndOfBlock);
  return block;
}

constexpr Block kBlock = make_block();

}  // namespace

// Walks the records from the first one after the marker. For 0x1003 it reads 0x1002 at offset 8,
// passes the 12 characters from offset 10 and the zero byte at 22, and finds 0x1003 at 23. The
// view returned points into the constant block, so it stays valid for the whole run.
std::optional<std::string_view> message_text(std::uint16_t id) {
  const std::span<const std::uint8_t> block = message_block();
  std::size_t at = kMarker.size();
  for (;;) {
    const auto entry_id = static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
    // Tested before any text is read, because nothing follows the end id and a further step would
    // leave the block.
    if (entry_id == kEndOfBlock) return std::nullopt;
    at += 2;
    const auto* text = reinterpret_cast<const char*>(block.data() + at);
    std::size_t length = 0;
    while (block[at + length] != 0) ++length;
    if (entry_id == id) return std::string_view(text, length);
    at += length + 1;
  }
}

// Only a code with a zero high byte is moved to the 0x1000 range: 6 becomes 0x1006, while 0x9007
// stays as it is. The result need not be in the table: 8 gives 0x1008, for which message_text
// returns nullopt.
std::uint16_t error_message_id(std::uint16_t code) {
  constexpr std::uint16_t error_texts = 0x1000;
  return static_cast<std::uint16_t>((code >> 8) == 0 ? code | error_texts : code);
}

std::span<const std::uint8_t> message_block() {
  return kBlock;
}

}  // namespace loncalc::runtime
