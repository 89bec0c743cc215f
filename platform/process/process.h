// Stands in for CreateProcess, WinExec and ShellExecute: starts a program
// from an argument vector with posix_spawn (never through a shell), and waits
// for it with a time bound. "Could not start" is told apart from an exit code.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/status.h"

namespace veltrano::process {

struct StartOptions {
  std::optional<std::filesystem::path> working_directory;
  // Extra NAME=value entries on top of the current environment.
  std::vector<std::pair<std::string, std::string>> environment;
  // When true, the child's standard output is a pipe read by ReadStdoutLine.
  bool capture_stdout = false;
};

enum class Outcome { kExited, kSignalled, kStillRunning };

struct WaitResult {
  Outcome outcome = Outcome::kStillRunning;
  int exit_code = 0;   // kExited: the exit code; kSignalled: the signal number
};

// A started child. Destroying a ChildProcess that still runs kills it and
// reaps it, so no test or program leaves a stray process behind.
class ChildProcess {
 public:
  // argv[0] is the program; a program without a slash is looked up in PATH.
  // Fails with kNotFound or kIoError ("could not start: ...") when the
  // program cannot be started.
  static Result<ChildProcess> Start(const std::vector<std::string>& argv, const StartOptions& options = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }

  // Waits at most `timeout` (forever when nullopt) for the child to end.
  // Once the child has ended, every later call returns the same result.
  WaitResult Wait(std::optional<std::chrono::milliseconds> timeout);

  // Sends SIGTERM, waits up to `grace`, then SIGKILL; reaps the child.
  void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

  // Reads one line (without its line end) of captured standard output;
  // kTimedOut when none arrives in time, kNotFound at end of output (and
  // always when the output was not captured). A last line without a line end
  // is returned once the output ends.
  Result<std::string> ReadStdoutLine(std::chrono::milliseconds timeout);

 private:
  ChildProcess(pid_t pid, int stdout_fd) : pid_(pid), stdout_fd_(stdout_fd) {}
  void Release();

  pid_t pid_ = -1;
  int stdout_fd_ = -1;
  bool reaped_ = false;
  WaitResult last_result_;
  std::string pending_;
};

// Starts the program and waits at most `timeout` for it (forever when
// nullopt). A program that runs past the bound is stopped and reported as
// kStillRunning. The child's output goes to our standard output
// (`capture_stdout` is ignored here; use ChildProcess to read it).
Result<WaitResult> Run(const std::vector<std::string>& argv, std::optional<std::chrono::milliseconds> timeout,
                       const StartOptions& options = {});

// Starts the program without waiting and without keeping a handle on it (the
// child is reaped in the background). Used to open documents with xdg-open.
Status StartDetached(const std::vector<std::string>& argv);

}  // namespace veltrano::process
