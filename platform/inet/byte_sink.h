// Where a transfer's bytes go: a small interface so replies stream straight
// to a file (or a test's fault-injecting sink) through bounded buffers and a
// whole reply is never held in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/base/status.h"

namespace veltrano::inet {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes the next bytes of the body. A failed Status aborts the transfer.
  virtual Status Write(std::string_view bytes) = 0;
};

// Writes to a descriptor the caller owns.
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  Status Write(std::string_view bytes) override;

 private:
  int fd_;
};

// Creates or empties a file and writes to it; closes it on destruction.
class FileSink : public ByteSink {
 public:
  // Opens the file; check status() before use.
  explicit FileSink(const std::filesystem::path& path);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  const Status& status() const { return open_status_; }
  Status Write(std::string_view bytes) override;
  // Closes the file now and reports a failed close; later writes fail.
  Status Close();

 private:
  int fd_ = -1;
  Status open_status_;
  std::filesystem::path path_;
};

// Drops every byte (for requests whose body does not matter).
class NullSink : public ByteSink {
 public:
  Status Write(std::string_view) override { return Status::Ok(); }
};

}  // namespace veltrano::inet
