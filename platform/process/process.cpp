/*
 * Starts child programs with posix_spawnp from an argument vector and tracks them through
 * ChildProcess. Start prepares a SpawnSetup (signal reset, optional chdir, optional stdout pipe).
 * Spawn then turns argv and the merged environment into null-terminated pointer arrays, and the
 * pid and the pipe's read end go into a ChildProcess. Wait, Stop and Release share reaped_ and
 * last_result_, so a child is waited for at most once. ReadStdoutLine buffers pipe data in
 * pending_ until a newline arrives, and Run and StartDetached are one-shot wrappers over the same
 * spawn path.
 */
#include "platform/process/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

// This process's own environment, copied as the base of every child's environment.
extern char** environ;

namespace veltrano::process {
namespace {

using Clock = std::chrono::steady_clock;

// strerror may reuse a static buffer, so its text is copied into a std::string at once.
std::string ErrnoText(int error) { return std::strerror(error); }

// The environment of the child: ours, with the additions replacing entries of
// the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::pair<std::string, std::string>>& additions) {
  std::vector<std::string> entries;
  // Each NAME=value entry is kept unless an addition has the same NAME.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    bool replaced = false;
    for (const auto& [name, value] : additions) {
      // For additions {FOO, 1}, "FOO=0" is dropped but "FOOBAR=2" and "FOO" are kept, since the
      // character right after the name must be '='.
      if (text.size() > name.size() && text.substr(0, name.size()) == name && text[name.size()] == '=') {
        replaced = true;
        break;
      }
    }
    if (!replaced) entries.emplace_back(text);
  }
  // Additions go last, in their given order; a name listed twice in additions yields two entries.
  for (const auto& [name, value] : additions) entries.push_back(name + "=" + value);
  return entries;
}

// The pointers point into `strings`, which must stay alive and unresized while they are used; the
// trailing nullptr ends the array as posix_spawn expects.
std::vector<char*> PointerVector(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Anything that is not a normal exit is read as a signal; without WUNTRACED, waitpid reports only
// exits and deaths by signal.
WaitResult Decode(int status) {
  if (WIFEXITED(status)) return {Outcome::kExited, WEXITSTATUS(status)};
  return {Outcome::kSignalled, WTERMSIG(status)};
}

// Owns the attribute objects of one posix_spawn call.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The child starts with default signal handling and an empty signal mask,
  // whatever this process has ignored or blocked; `extra_flags` adds to that.
  void ResetSignals(short extra_flags) {
    sigset_t defaults;
    sigemptyset(&defaults);
    // Ignored dispositions survive exec, so without this a SIGPIPE or SIGTERM ignored here would
    // stay ignored in the child.
    for (int signal_number : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD, SIGQUIT}) sigaddset(&defaults, signal_number);
    sigset_t empty;
    sigemptyset(&empty);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    posix_spawnattr_setsigmask(&attributes_, &empty);
    // Without these flags the default and mask sets above are not applied.
    posix_spawnattr_setflags(&attributes_,
                             static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extra_flags));
  }

  posix_spawn_file_actions_t* actions() { return &actions_; }
  posix_spawnattr_t* attributes() { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

// Spawns argv; returns the pid or the failure as "could not start".
Result<pid_t> Spawn(const std::vector<std::string>& argv, SpawnSetup& setup,
                    const std::vector<std::pair<std::string, std::string>>& environment) {
  if (argv.empty() || argv.front().empty()) return Status::InvalidArgument("could not start: no program given");
  // Copied because PointerVector needs mutable char*, which the const argv cannot give.
  std::vector<std::string> arguments = argv;
  std::vector<char*> argument_pointers = PointerVector(arguments);
  std::vector<std::string> entries = ChildEnvironment(environment);
  std::vector<char*> entry_pointers = PointerVector(entries);
  pid_t pid = -1;
  // glibc reports a failed exec (and a failed chdir) in the return value.
  int error = posix_spawnp(&pid, argv.front().c_str(), setup.actions(), setup.attributes(), argument_pointers.data(),
                           entry_pointers.data());
  if (error != 0) {
    std::string message = "could not start " + argv.front() + ": " + ErrnoText(error);
    // ENOENT, a program not found, is kept apart from every other start failure.
    if (error == ENOENT) return Status::NotFound(message);
    return Status::IoError(message);
  }
  return pid;
}

}  // namespace

Result<ChildProcess> ChildProcess::Start(const std::vector<std::string>& argv, const StartOptions& options) {
  // Checked before spawning so a missing folder gets a message naming the folder instead of a bare
  // errno text.
  if (options.working_directory && !std::filesystem::is_directory(*options.working_directory)) {
    return Status::NotFound("could not start " + (argv.empty() ? std::string() : argv.front()) + ": working folder " +
                            options.working_directory->string() + " not found");
  }
  SpawnSetup setup;
  setup.ResetSignals(0);
  if (options.working_directory) {
    // The chdir happens in the child before exec; its failure comes back in posix_spawnp's return
    // value.
    posix_spawn_file_actions_addchdir_np(setup.actions(), options.working_directory->c_str());
  }
  int pipe_ends[2] = {-1, -1};
  if (options.capture_stdout) {
    // O_CLOEXEC keeps both pipe ends out of exec'd programs; the dup2 onto stdout gives a
    // descriptor without that flag, so in the child only fd 1 stays open.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return Status::IoError("could not start " + argv.front() + ": " + ErrnoText(errno));
    posix_spawn_file_actions_adddup2(setup.actions(), pipe_ends[1], STDOUT_FILENO);
  }
  Result<pid_t> pid = Spawn(argv, setup, options.environment);
  // Our copy of the write end must close at once, otherwise the read end never sees end of file
  // when the child exits and ReadStdoutLine waits out every timeout.
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  if (!pid.ok()) {
    if (pipe_ends[0] >= 0) close(pipe_ends[0]);
    return pid.status();
  }
  // Without capture pipe_ends[0] is still -1, so ReadStdoutLine reports end of output straight
  // away.
  return ChildProcess(*pid, pipe_ends[0]);
}

// The source is left with pid -1 and fd -1, so its destructor neither stops the child nor closes
// the descriptor.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      stdout_fd_(other.stdout_fd_),
      reaped_(other.reaped_),
      last_result_(other.last_result_),
      pending_(std::move(other.pending_)) {
  other.pid_ = -1;
  other.stdout_fd_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // Stops and reaps the child this object held before taking over the other's.
    Release();
    pid_ = other.pid_;
    stdout_fd_ = other.stdout_fd_;
    reaped_ = other.reaped_;
    last_result_ = other.last_result_;
    pending_ = std::move(other.pending_);
    other.pid_ = -1;
    other.stdout_fd_ = -1;
  }
  return *this;
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::Release() {
  // A child still running gets one second after SIGTERM before SIGKILL.
  if (pid_ > 0 && !reaped_) Stop(std::chrono::milliseconds(1000));
  if (stdout_fd_ >= 0) close(stdout_fd_);
  pid_ = -1;
  stdout_fd_ = -1;
}

WaitResult ChildProcess::Wait(std::optional<std::chrono::milliseconds> timeout) {
  // A moved-from object reports a clean exit with code 0.
  if (pid_ <= 0) return {Outcome::kExited, 0};
  if (reaped_) return last_result_;
  int status = 0;
  if (!timeout) {
    pid_t done;
    do {
      done = waitpid(pid_, &status, 0);
    } while (done < 0 && errno == EINTR);
    reaped_ = true;
    // If waitpid failed, for example because the child was reaped elsewhere, no status exists and
    // the result is kSignalled with signal 0.
    last_result_ = done == pid_ ? Decode(status) : WaitResult{Outcome::kSignalled, 0};
    return last_result_;
  }
  // Polling keeps the wait bounded without signal handlers or extra threads;
  // the interval grows so a long wait costs little.
  const auto deadline = Clock::now() + *timeout;
  // Sleeps 1, 2, 4, 8, 16 and then 20 ms between polls, each cut at the deadline, so a 200 ms
  // timeout takes about fifteen polls.
  auto interval = std::chrono::milliseconds(1);
  while (true) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      last_result_ = Decode(status);
      return last_result_;
    }
    if (done < 0 && errno != EINTR) {
      // Someone else reaped it; there is no status left to tell.
      reaped_ = true;
      last_result_ = {Outcome::kSignalled, 0};
      return last_result_;
    }
    auto now = Clock::now();
    // kStillRunning is not cached, so a later Wait polls again.
    if (now >= deadline) return {Outcome::kStillRunning, 0};
    std::this_thread::sleep_for(
        std::min<Clock::duration>(interval, deadline - now));
    interval = std::min(interval * 2, std::chrono::milliseconds(20));
  }
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0 || reaped_) return;
  kill(pid_, SIGTERM);
  // Wait(grace) reaps the child if it ends in time; only otherwise does SIGKILL follow, and the
  // untimed Wait after it leaves the child marked reaped.
  if (Wait(grace).outcome != Outcome::kStillRunning) return;
  kill(pid_, SIGKILL);
  Wait(std::nullopt);
}

Result<std::string> ChildProcess::ReadStdoutLine(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (true) {
    // Whole lines are served from pending_ before any new read, so one read holding several lines
    // feeds several calls.
    size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      // A CRLF line end loses its carriage return as well.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // After end of file, a last fragment without a newline is returned once; every later call
    // gives kNotFound.
    if (stdout_fd_ < 0) {
      if (pending_.empty()) return Status::NotFound("end of output");
      std::string line = std::move(pending_);
      pending_.clear();
      return line;
    }
    // The time left is recomputed on each pass, so EINTR retries and partial lines never stretch
    // past the overall deadline; a deadline already past becomes a 0 ms poll.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() < 0) left = std::chrono::milliseconds(0);
    pollfd entry{stdout_fd_, POLLIN, 0};
    int ready = poll(&entry, 1, static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Status::IoError("reading the output of process " + std::to_string(pid_) + ": " + ErrnoText(errno));
    }
    if (ready == 0) return Status::TimedOut("no output line within " + std::to_string(timeout.count()) + " ms");
    char buffer[4096];
    // poll reported the descriptor readable, so this read returns at once with what is there, up
    // to 4096 bytes.
    ssize_t count = read(stdout_fd_, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return Status::IoError("reading the output of process " + std::to_string(pid_) + ": " + ErrnoText(errno));
    }
    // End of file: the descriptor is closed and the loop returns to hand out what pending_ still
    // holds.
    if (count == 0) {
      close(stdout_fd_);
      stdout_fd_ = -1;
      continue;
    }
    pending_.append(buffer, static_cast<size_t>(count));
  }
}

Result<WaitResult> Run(const std::vector<std::string>& argv, std::optional<std::chrono::milliseconds> timeout,
                       const StartOptions& options) {
  // Capture is turned off on a copy, since nothing here would read the pipe and a full pipe could
  // block the child.
  StartOptions own = options;
  own.capture_stdout = false;
  Result<ChildProcess> child = ChildProcess::Start(argv, own);
  if (!child.ok()) return child.status();
  WaitResult result = child->Wait(timeout);
  // Stop reaps the child, yet the kStillRunning result is still what is returned.
  if (result.outcome == Outcome::kStillRunning) child->Stop();
  return result;
}

Status StartDetached(const std::vector<std::string>& argv) {
  SpawnSetup setup;
  // A session of its own, so the started program outlives our terminal.
  setup.ResetSignals(POSIX_SPAWN_SETSID);
  // No additions: the child gets this process's environment unchanged.
  Result<pid_t> pid = Spawn(argv, setup, {});
  if (!pid.ok()) return pid.status();
  // The reaper thread waits for this one child only, so no zombie remains
  // and no other waitpid of the program is disturbed.
  std::thread([child = *pid] {
    int status = 0;
    // Only EINTR retries; any other failure ends the thread.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Status::Ok();
}

}  // namespace veltrano::process
