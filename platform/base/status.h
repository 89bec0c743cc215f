// The one way our own code reports an expected failure: a Status carrying a
// kind and a message, or a Result<T> carrying a value or a failed Status.
// Cheap on success; exceptions stay for the places whose design raises one.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace veltrano {

enum class StatusKind {
  kOk,
  kIoError,
  kCorruption,
  kNotFound,
  kProtocolError,
  kInvalidArgument,
  kTimedOut,
  kCancelled,
  kUnavailable,
};

class [[nodiscard]] Status {
 public:
  Status() = default;

  static Status Ok() { return Status(); }
  static Status IoError(std::string message) { return Status(StatusKind::kIoError, std::move(message)); }
  static Status Corruption(std::string message) { return Status(StatusKind::kCorruption, std::move(message)); }
  static Status NotFound(std::string message) { return Status(StatusKind::kNotFound, std::move(message)); }
  static Status ProtocolError(std::string message) { return Status(StatusKind::kProtocolError, std::move(message)); }
  static Status InvalidArgument(std::string message) { return Status(StatusKind::kInvalidArgument, std::move(message)); }
  static Status TimedOut(std::string message) { return Status(StatusKind::kTimedOut, std::move(message)); }
  static Status Cancelled(std::string message) { return Status(StatusKind::kCancelled, std::move(message)); }
  static Status Unavailable(std::string message) { return Status(StatusKind::kUnavailable, std::move(message)); }

  bool ok() const { return kind_ == StatusKind::kOk; }
  StatusKind kind() const { return kind_; }
  const std::string& message() const { return message_; }

  bool IsNotFound() const { return kind_ == StatusKind::kNotFound; }
  bool IsTimedOut() const { return kind_ == StatusKind::kTimedOut; }

  // "IO error: <message>" and the like, for logs and test output.
  std::string ToString() const;

 private:
  Status(StatusKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  StatusKind kind_ = StatusKind::kOk;
  std::string message_;
};

// A value or the Status that explains why there is none.
// REQUIRES: a Result is built from a value or from a failed Status.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  Result(Status status) : status_(std::move(status)) {}  // NOLINT: implicit by design

  bool ok() const { return value_.has_value(); }
  const Status& status() const { return status_; }

  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace veltrano
