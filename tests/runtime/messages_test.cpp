#include "runtime/messages.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace loncalc::runtime {
namespace {

// Every text the program can show for its errors, typed in again here apart
// from the table in the source, so that a slip in either shows.
const std::map<std::uint16_t, std::string> kExpected = {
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
    {0x9000, "String space corrupt"},
    {0x9005, "Error in EXE file"},
    {0x9006, "STOP"},
    {0x9007, "Out of stack space"},
    {0x9400, "No line number in "},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9801, "Error during run-time initialization"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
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

TEST(MessageTable, EveryIdGivesItsExactText) {
  for (const auto& [id, text] : kExpected) {
    SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << id);
    const auto found = message_text(id);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(std::string(*found), text);
  }
}

TEST(MessageTable, IdsOutsideTheTableGiveNothing) {
  // Numbers without a text, neighbours of real ids, class 0 (which only the
  // error report reads as 0x10), and the block's own end mark.
  const std::uint16_t absent[] = {0x0000, 0x0006, 0x003E, 0x1000, 0x1001, 0x1008, 0x100C, 0x1015,
                                  0x103C, 0x104D, 0x10FE, 0x1100, 0x8002, 0x800E, 0x8FFF, 0x9001,
                                  0x9008, 0x9401, 0x9805, 0x9A01, 0x9A10, 0x9AFE, 0xFFFE, 0xFFFF};
  for (std::uint16_t id : absent) {
    SCOPED_TRACE(testing::Message() << "id 0x" << std::hex << id);
    EXPECT_FALSE(message_text(id).has_value());
  }
}

// Reads the block as its layout prescribes and checks every rule of it on
// the way: the marker, then (id low byte first, text, zero byte) entries with
// strictly ascending ids, then 0xFFFF as the block's last two bytes.
TEST(MessageTable, BlockHoldsMarkerAscendingEntriesAndEndMark) {
  const auto block = message_block();
  const std::string marker = "<<FMSG>>";
  ASSERT_GE(block.size(), marker.size() + 2);
  EXPECT_EQ(std::string(block.begin(), block.begin() + 8), marker);

  std::map<std::uint16_t, std::string> entries;
  std::size_t at = marker.size();
  int previous = -1;
  for (;;) {
    ASSERT_LE(at + 2, block.size()) << "block ends without its end mark";
    const int id = block[at] | (block[at + 1] << 8);
    at += 2;
    if (id == 0xFFFF) break;
    EXPECT_GT(id, previous) << "ids out of order at offset " << at - 2;
    previous = id;
    std::string text;
    while (at < block.size() && block[at] != 0) text.push_back(static_cast<char>(block[at++]));
    ASSERT_LT(at, block.size()) << "text without its zero byte";
    ++at;
    entries[static_cast<std::uint16_t>(id)] = text;
  }
  EXPECT_EQ(at, block.size()) << "bytes after the end mark";
  EXPECT_EQ(entries, kExpected);
}

TEST(MessageTable, IdsAreStoredLowByteFirst) {
  // The first entry, 0x1002 "Syntax error", right after the marker.
  const auto block = message_block();
  ASSERT_GT(block.size(), 12u);
  EXPECT_EQ(block[8], 0x02);
  EXPECT_EQ(block[9], 0x10);
  EXPECT_EQ(block[10], 'S');
  EXPECT_EQ(block[block.size() - 2], 0xFF);
  EXPECT_EQ(block[block.size() - 1], 0xFF);
}

}  // namespace
}  // namespace loncalc::runtime
