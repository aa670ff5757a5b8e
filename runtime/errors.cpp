#include "runtime/errors.hpp"

#include "runtime/arithmetic.hpp"

namespace loncalc::runtime {

std::uint8_t fault_code_of(Fault fault) {
  switch (fault) {
    case Fault::invalid:
      return fault_code::invalid;
    case Fault::overflow:
      return fault_code::overflow;
    case Fault::none:
      break;
  }
  return 0;
}

std::uint16_t error_for_fault_code(std::uint8_t code) {
  switch (code) {
    // An invalid operation is reported as an overflow, as is the (masked)
    // underflow; only division by zero has an error of its own.
    case fault_code::invalid:
    case fault_code::overflow:
    case fault_code::underflow:
      return error::overflow;
    case fault_code::zero_divide:
      return error::division_by_zero;
    default:
      return error::illegal_function_call;
  }
}

void raise_pending_fault(Arithmetic& arithmetic) {
  const Fault fault = arithmetic.take_fault();
  if (fault == Fault::none) return;
  throw RunTimeError{error_for_fault_code(fault_code_of(fault)), std::nullopt};
}

std::uint16_t error_for_device_failure(const DeviceFailure& failure) {
  constexpr std::uint8_t sharing_violation = 0x20;
  constexpr std::uint8_t lock_violation = 0x21;
  if (failure.dos_major >= 3 &&
      (failure.extended_error == sharing_violation || failure.extended_error == lock_violation))
    return error::permission_denied;
  const bool disk = failure.device == DeviceFailure::Device::disk;
  switch (failure.code) {
    case 0x00:  // write-protected (the disk system is reset first; nothing to reset here)
      return error::permission_denied;
    case 0x01:  // unit not recognised
      return error::device_unavailable;
    case 0x02:  // not ready
      return disk ? error::disk_not_ready : error::device_timeout;
    case 0x07:  // media type not recognised
      if (disk) return error::disk_media_error;
      break;
    case 0x09:  // printer out of paper
      return error::out_of_paper;
    case 0x0A:  // write fault
      return error::device_fault;
    default:
      break;
  }
  return error::device_io_error;
}

}  // namespace loncalc::runtime
