// A test peer written in Python, run as a child process for the length of a
// test. The peer listens on 127.0.0.1, prints "PORT <n>" on a line of its own
// and flushes once it listens; the test then talks to port(). See README.md.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/status.h"
#include "platform/process/process.h"

namespace veltrano::testsupport {

class PythonPeer {
 public:
  // Starts "/usr/bin/python3 -u <script> <args...>" (a relative script path
  // is taken from the source tree) and waits at most `ready_timeout` for its
  // "PORT <n>" line. Fails when the peer cannot start, ends first, or stays
  // silent; the message holds what it printed before. The wait ends as soon
  // as the line comes; its bound is far beyond a start on a loaded machine.
  static Result<PythonPeer> Start(const std::filesystem::path& script, const std::vector<std::string>& args = {},
                                  std::chrono::milliseconds ready_timeout = std::chrono::minutes(2));

  PythonPeer(PythonPeer&&) noexcept = default;
  PythonPeer& operator=(PythonPeer&&) noexcept = default;
  // Destruction stops the peer (SIGTERM, then SIGKILL) and reaps it.

  uint16_t port() const { return port_; }

  // The next line the peer prints after its "PORT" line (peers may report
  // what they saw); kTimedOut or kNotFound (the peer ended) otherwise.
  Result<std::string> ReadLine(std::chrono::milliseconds timeout) { return child_.ReadStdoutLine(timeout); }

  // Stops the peer now and tells how it ended.
  process::WaitResult Stop();

 private:
  PythonPeer(process::ChildProcess child, uint16_t port) : child_(std::move(child)), port_(port) {}

  process::ChildProcess child_;
  uint16_t port_ = 0;
};

}  // namespace veltrano::testsupport
