/*
 * Turns a picture file into a QImage by running a separate converter program and reading what it
 * writes. ConvertPicture starts the program with posix_spawn, passing the kind, path and limits as
 * arguments, with its stdout and stderr on two pipes. ReadOutputs collects the raster and a
 * bounded error text under a deadline. The Child guard kills and reaps the process on every path
 * out. The converter path is process-wide state behind a mutex: it is set by
 * SetMetafileConverterProgram, or by default is a file beside this executable.
 */
#include "transfer/metafile_converter.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace veltrano::transfer {
namespace {

constexpr size_t kMaxReasonBytes = 1024;

std::mutex g_program_mutex;
// Read and written only under g_program_mutex; empty means the default path beside this
// executable.
std::filesystem::path g_program;

std::filesystem::path BesideThisProgram() {
  std::error_code error;
  // /proc/self/exe names the running executable on Linux. When it cannot be read, the converter is
  // looked for relative to the current directory.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return (error ? std::filesystem::path(".") : self.parent_path()) / "veltftp-metafile";
}

// Both ends of a pipe, closed when it goes.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    // O_CLOEXEC keeps these ends from leaking into other programs; the converter gets its copies
    // through the dup2 actions in Spawn. If pipe2 fails, both ends stay -1, which ConvertPicture
    // checks.
    if (::pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
  ~Pipe() {
    if (read >= 0) ::close(read);
    if (write >= 0) ::close(write);
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  // The parent must drop its write end after spawning; while it holds one, the read end never
  // reaches end of file.
  void CloseWrite() {
    ::close(write);
    write = -1;
  }
};

// The started converter: killed and reaped whatever happens.
class Child {
 public:
  explicit Child(pid_t pid) : pid_(pid) {}
  // Whichever path leaves ConvertPicture, a child that has not been reaped is killed and waited
  // for, so no zombie remains.
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Kill() { ::kill(pid_, SIGKILL); }
  // The wait status once the child has ended; nullopt when it was still
  // running at `deadline` and has been killed.
  std::optional<int> WaitUntil(std::chrono::steady_clock::time_point deadline) {
    // Polls with WNOHANG every 2 ms instead of blocking, so the deadline can be enforced.
    for (;;) {
      int status = 0;
      const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
      if (ended == pid_) {
        pid_ = -1;
        return status;
      }
      if (ended < 0 && errno != EINTR) {
        pid_ = -1;
        return 0;
      }
      // At the deadline the child is killed and reaped, and Wait clears pid_.
      if (std::chrono::steady_clock::now() >= deadline) {
        Kill();
        Wait();
        return std::nullopt;
      }
      ::usleep(2000);
    }
  }
  // Blocks until the child ends, retrying on EINTR. Setting pid_ to -1 keeps the destructor from
  // signalling a pid that may since have been reused.
  int Wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

// In the child, stdin is /dev/null, stdout and stderr are the pipes' write ends, and every
// descriptor above stderr is closed. The signal mask is emptied and every signal gets its default
// action, so nothing blocked or ignored here carries over to the converter. args[0] is used as a
// path, since posix_spawn does not search PATH.
Result<pid_t> Spawn(const std::vector<std::string>& args, const Pipe& out, const Pipe& err) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (error != 0) {
    return Status::Unavailable("the metafile converter " + args[0] + " cannot be started: " + std::strerror(error));
  }
  return pid;
}

// kEmf falls through to "emf", and so does any value outside the listed cases.
const char* KindName(PictureKind kind) {
  switch (kind) {
    case PictureKind::kBmp:
      return "bmp";
    case PictureKind::kIco:
      return "ico";
    case PictureKind::kWmf:
      return "wmf";
    case PictureKind::kEmf:
      break;
  }
  return "emf";
}

// What the converter wrote, read until both outputs end, the output grows
// past its bound or the time is up.
struct Outputs {
  std::string raster;
  std::string reason;
  bool too_large = false;
  bool too_slow = false;
};

// Reads both pipes together with poll, so a full pipe cannot stall the converter. A finished
// descriptor is set to -1, which poll skips, and the loop ends once both are done. Each poll waits
// at most one second, so the deadline is checked at least that often.
Outputs ReadOutputs(int raster_fd, int reason_fd, const MetafileLimits& limits,
                    std::chrono::steady_clock::time_point deadline) {
  Outputs outputs;
  std::array<pollfd, 2> fds{pollfd{raster_fd, POLLIN, 0}, pollfd{reason_fd, POLLIN, 0}};
  std::array<std::string*, 2> into{&outputs.raster, &outputs.reason};
  const std::array<size_t, 2> bounds{limits.output_bytes, kMaxReasonBytes};
  bool reserved = false;
  char buffer[65536];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      outputs.too_slow = true;
      return outputs;
    }
    const int ready = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<int64_t>(left.count(), 1000)));
    // A poll failure other than EINTR ends reading with whatever has arrived so far.
    if (ready < 0 && errno != EINTR) break;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        fds[i].fd = -1;
        continue;
      }
      into[i]->append(buffer, static_cast<size_t>(got));
      // Once the raster's header is in, its length is known: room for it
      // at once rather than up to twice that while the string grows.
      if (i == 0 && !reserved && outputs.raster.size() >= kRasterHeaderBytes) {
        reserved = true;
        const size_t length = RasterLength(outputs.raster.data());
        if (length <= bounds[0]) outputs.raster.reserve(length);
      }
      // Too much raster ends the read at once, while too much error text is only cut to
      // kMaxReasonBytes.
      if (into[i]->size() > bounds[i]) {
        if (i == 0) {
          outputs.too_large = true;
          return outputs;
        }
        into[i]->resize(bounds[i]);
      }
    }
  }
  return outputs;
}

// Drops trailing CR and LF from the converter's error text.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

std::filesystem::path MetafileConverterProgram() {
  const std::lock_guard lock(g_program_mutex);
  return g_program.empty() ? BesideThisProgram() : g_program;
}

void SetMetafileConverterProgram(const std::filesystem::path& program) {
  const std::lock_guard lock(g_program_mutex);
  g_program = program;
}

Result<QImage> ConvertPicture(PictureKind kind, const std::filesystem::path& file, const MetafileLimits& limits) {
  Pipe raster;
  Pipe reason;
  if (raster.read < 0 || reason.read < 0) return Status::Unavailable(std::string("no pipe: ") + std::strerror(errno));
  const std::vector<std::string> args = {MetafileConverterProgram().string(),
                                         KindName(kind),
                                         file.string(),
                                         std::to_string(limits.memory_bytes),
                                         std::to_string(limits.cpu_time.count()),
                                         std::to_string(limits.input_bytes)};
  Result<pid_t> pid = Spawn(args, raster, reason);
  if (!pid.ok()) return pid.status();
  // The deadline starts after the spawn and covers both reading the output and waiting for the
  // exit.
  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  Child child(*pid);
  // Closing the parent's write ends here lets ReadOutputs see end of file once the converter
  // exits.
  raster.CloseWrite();
  reason.CloseWrite();
  Outputs outputs = ReadOutputs(raster.read, reason.read, limits, deadline);
  const std::string too_slow = "its conversion took longer than " + std::to_string(limits.time.count()) + " seconds";
  // When the converter is too slow or its output too large, it is killed and reaped first and its
  // output is dropped.
  if (outputs.too_slow || outputs.too_large) {
    child.Kill();
    child.Wait();
    if (outputs.too_slow) return Status::Corruption(too_slow);
    return Status::Corruption("its picture is larger than " + std::to_string(limits.output_bytes) + " bytes");
  }
  // The output can end before the process exits, so the same deadline also bounds the wait for the
  // exit status.
  const std::optional<int> ended = child.WaitUntil(deadline);
  if (!ended) return Status::Corruption(too_slow);
  const int status = *ended;
  if (WIFSIGNALED(status)) {
    return Status::Corruption("its conversion stopped on signal " + std::to_string(WTERMSIG(status)) + " (" +
                              strsignal(WTERMSIG(status)) + ")");
  }
  // A nonzero or abnormal exit reports the converter's own error text when it wrote any, and
  // otherwise the exit code (-1 when there is none).
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string why = Trimmed(outputs.reason);
    return Status::Corruption(why.empty() ? "its conversion failed (exit code " +
                                                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")"
                                          : why);
  }
  // Only an exit with status 0 reaches decoding of the raster bytes.
  return DecodeRaster(std::move(outputs.raster));
}

}  // namespace veltrano::transfer
