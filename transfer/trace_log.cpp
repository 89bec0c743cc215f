/*
 * Keeps one process-wide trace file behind a mutex. The first WriteTrace opens it, and it is
 * opened again only after ResetTraceLogForTest clears `tried`.
 */
#include "transfer/trace_log.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>

#include "transfer/program_folder.h"

namespace veltrano::transfer {
namespace {

struct TraceFile {
  std::mutex mutex;
  FILE* file = nullptr;
  bool tried = false;
};

TraceFile& Trace() {
  static TraceFile trace;
  return trace;
}

}  // namespace

void WriteTrace(std::string_view text) {
  const int last_error = errno;  // before anything here can change it
  TraceFile& trace = Trace();
  std::lock_guard lock(trace.mutex);
  if (!trace.tried) {
    // Set before the open, so a failed open is not retried for every line.
    trace.tried = true;
    const std::string path = ProgramFolder() + "veltftp.log";
    // "w" truncates the file; "e" opens it close-on-exec (glibc).
    trace.file = std::fopen(path.c_str(), "we");
  }
  if (trace.file != nullptr) {
    std::fprintf(trace.file, "%d  %.*s\n", last_error, static_cast<int>(text.size()), text.data());
    std::fflush(trace.file);
  }
  // fopen and fprintf may change errno; the caller sees its own value again.
  errno = last_error;
}

void ResetTraceLogForTest() {
  TraceFile& trace = Trace();
  std::lock_guard lock(trace.mutex);
  if (trace.file != nullptr) std::fclose(trace.file);
  trace.file = nullptr;
  trace.tried = false;
}

}  // namespace veltrano::transfer
