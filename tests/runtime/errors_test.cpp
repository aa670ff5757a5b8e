/*
 * Turns recorded arithmetic faults, raw fault codes and device failures into run-time error
 * numbers and checks each mapping against a table. A fault recorded in an arithmetic unit reaches
 * the program through `raise_pending_fault`, which takes it and throws, so one condition raises
 * one error. Fault codes and device failures go through plain functions that return the number
 * without throwing. For device failures the order of the rules matters, since one failure can fit
 * several of them.
 */
#include "runtime/errors.hpp"

#include <gtest/gtest.h>

#include "runtime/arithmetic.hpp"

namespace loncalc::runtime {
namespace {

// An arithmetic unit that has recorded a chosen condition; nothing else of it
// is used here.
class RecordedFault : public Arithmetic {
 public:
  // Records through the base class, so the condition is pending before the first check, just as if
  // a calculation had left it there.
  explicit RecordedFault(Fault fault) { record(fault); }
  // The stubs record nothing, so the condition given to the constructor is the only one a test can
  // meet.
  Single multiply(Single, Single) override { return 0; }
  Single add(Single, Single) override { return 0; }
  Single floor_hundredths(Single) override { return 0; }
  ConvertedDecimal decimal_to_single(std::uint64_t, int, bool) override { return {}; }
  Single from_integer(std::int32_t) override { return 0; }
};

TEST(PendingFault, EachTrappedConditionRaisesItsErrorWithoutPlace) {
  const struct {
    Fault fault;
    std::uint16_t error;
  } cases[] = {
      {Fault::invalid, 6},
      {Fault::overflow, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    RecordedFault arithmetic(c.fault);
    try {
      raise_pending_fault(arithmetic);
      // Reached only if nothing was thrown; without it, a missing error would let the row pass
      // unnoticed.
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& error) {
      EXPECT_EQ(error.code, c.error);
      // The arithmetic unit does not know where in the program it was used, so the error leaves
      // here with its place unset.
      EXPECT_FALSE(error.place.has_value());
    }
    // Taken: the condition is cleared, a second check raises nothing.
    EXPECT_NO_THROW(raise_pending_fault(arithmetic));
  }
}

TEST(PendingFault, NothingRecordedRaisesNothing) {
  // Recording `none` has to be the same as recording nothing.
  RecordedFault arithmetic(Fault::none);
  EXPECT_NO_THROW(raise_pending_fault(arithmetic));
}

TEST(FaultCodes, MapToTheirErrors) {
  // Covers more codes than a `Fault` can produce, since the function takes any byte and must give
  // unlisted ones the general answer, 5.
  const struct {
    std::uint8_t code;
    std::uint16_t error;
  } cases[] = {
      {0x8B, 5},   // register-stack underflow
      {0x8A, 5},   // register-stack overflow
      {0x88, 5},   // square root of a negative number
      {0x81, 6},   // any other invalid operation: Overflow, not Illegal function call
      {0x83, 11},  // division by zero
      {0x84, 6},   // overflow
      {0x85, 6},   // underflow
      {0x86, 5},   // inexact
      {0x87, 5},   // any other fault
      {0x82, 5},   // codes the unit does not use fall in with "any other"
      {0x89, 5},
  };
  for (const auto& c : cases) {
    // The code is a byte type that a stream would print as a character, hence the conversion to
    // `int`.
    SCOPED_TRACE(::testing::Message() << "code 0x" << std::hex << int{c.code});
    EXPECT_EQ(error_for_fault_code(c.code), c.error);
  }
}

// Links the two tables above: invalid gives 0x81 and overflow gives 0x84, and both codes map to
// error 6, the number that `raise_pending_fault` throws for them.
TEST(FaultCodes, TrappedConditionsHaveTheirCodes) {
  EXPECT_EQ(fault_code_of(Fault::invalid), 0x81);
  EXPECT_EQ(fault_code_of(Fault::overflow), 0x84);
  EXPECT_EQ(fault_code_of(Fault::none), 0);
}

TEST(DeviceFailures, RaiseTheFirstErrorThatApplies) {
  using Device = DeviceFailure::Device;
  // The last two values of a failure are the system's major version and its extended error. With
  // version 3, extended error 0x20 beats "not ready" and gives 70, not 71; with version 2 it is
  // ignored and code 0x0C gives 57. The device kind matters too: code 0x02 is 71 on a disk but 24
  // on a character device.
  const struct {
    const char* what;
    DeviceFailure failure;
    std::uint16_t error;
  } cases[] = {
      {"sharing violation", {Device::disk, 0x0C, 3, 0x20}, 70},
      {"lock violation", {Device::disk, 0x0C, 5, 0x21}, 70},
      {"sharing violation wins over not ready", {Device::disk, 0x02, 3, 0x20}, 70},
      {"extended error ignored before version 3", {Device::disk, 0x0C, 2, 0x20}, 57},
      {"write-protected", {Device::disk, 0x00, 5, 0}, 70},
      {"unit not recognised", {Device::character, 0x01, 5, 0}, 68},
      {"printer out of paper", {Device::character, 0x09, 5, 0}, 27},
      {"write fault", {Device::character, 0x0A, 5, 0}, 25},
      {"disk not ready", {Device::disk, 0x02, 5, 0}, 71},
      {"disk media not recognised", {Device::disk, 0x07, 5, 0}, 72},
      {"character device not ready", {Device::character, 0x02, 5, 0}, 24},
      {"character device, code 7", {Device::character, 0x07, 5, 0}, 57},
      {"read fault", {Device::disk, 0x0B, 5, 0}, 57},
      {"general failure", {Device::character, 0x0C, 5, 0}, 57},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_for_device_failure(c.failure), c.error);
  }
}

TEST(DeviceFailures, ReadFaultOfStandardInputIsDeviceIoError) {
  EXPECT_EQ(error_for_device_failure(input_read_fault), error::device_io_error);
  // Pins the number itself, because the comparison above would still hold if the constant and the
  // mapping changed together.
  EXPECT_EQ(error::device_io_error, 57);
}

}  // namespace
}  // namespace loncalc::runtime
