/*
 * Turns a Status into readable text. Success gives "OK"; anything else gives the kind's name, a
 * colon and the message.
 */
#include "platform/base/status.h"

namespace veltrano {

namespace {

const char* KindName(StatusKind kind) {
  switch (kind) {
    case StatusKind::kOk: return "OK";
    case StatusKind::kIoError: return "IO error";
    case StatusKind::kCorruption: return "Corruption";
    case StatusKind::kNotFound: return "Not found";
    case StatusKind::kProtocolError: return "Protocol error";
    case StatusKind::kInvalidArgument: return "Invalid argument";
    case StatusKind::kTimedOut: return "Timed out";
    case StatusKind::kCancelled: return "Cancelled";
    case StatusKind::kUnavailable: return "Unavailable";
  }
  // Reached only for a value outside the listed kinds, such as an integer cast to StatusKind.
  return "Unknown";
}

}  // namespace

std::string Status::ToString() const {
  if (ok()) return "OK";
  return std::string(KindName(kind_)) + ": " + message_;
}

}  // namespace veltrano
