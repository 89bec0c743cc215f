// veltftp-metafile: converts one letterhead metafile to SVG for veltftp's
// report server, in a process of its own (see metafile_converter.h).
//
//   veltftp-metafile wmf|emf FILE [MEMORY-BYTES CPU-SECONDS INPUT-BYTES]
//
// Writes the SVG text to standard output. Before reading the file it limits
// its own address space and CPU time (the server passes its limits).
// Exit codes: 0 converted; 1 the file cannot be read, is not a regular
// file, is empty or too large, or is not a metafile of that kind (the
// reason on standard error); 2 the command line was not understood.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transfer/metafile_limits.h"
#include "transfer/metafile_svg.h"
#include "transfer/regular_file.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELTFTP_METAFILE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELTFTP_METAFILE_ASAN 1
#endif
#endif

#ifdef VELTFTP_METAFILE_ASAN
// AddressSanitizer reserves far more address space than any limit allows;
// it watches the resident memory instead. The libraries' small leaks end
// with the process.
extern "C" const char* __asan_default_options() { return "detect_leaks=0:hard_rss_limit_mb=512"; }
#endif

namespace {

using veltrano::transfer::MetafileLimits;

int Usage(FILE* out, int code) {
  std::fputs("usage: veltftp-metafile wmf|emf FILE [MEMORY-BYTES CPU-SECONDS INPUT-BYTES]\n"
             "Writes the metafile FILE as SVG to standard output.\n"
             "Exit codes: 0 converted, 1 not converted (reason on standard error), 2 usage.\n",
             out);
  return code;
}

int Refuse(const std::string& reason) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  return 1;
}

void LimitSelf(rlim_t memory_bytes, rlim_t cpu_seconds) {
#ifndef VELTFTP_METAFILE_ASAN
  const rlimit memory{memory_bytes, memory_bytes};
  setrlimit(RLIMIT_AS, &memory);
#else
  (void)memory_bytes;
#endif
  // SIGXCPU at the soft limit, SIGKILL a second later.
  const rlimit cpu{cpu_seconds, cpu_seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return Usage(stdout, 0);
  }
  if (argc != 3 && argc != 6) return Usage(stderr, 2);
  const std::string kind = argv[1];
  if (kind != "wmf" && kind != "emf") return Usage(stderr, 2);
  MetafileLimits limits;
  if (argc == 6) {
    limits.memory_bytes = std::strtoull(argv[3], nullptr, 10);
    limits.cpu_time = std::chrono::seconds(std::strtoll(argv[4], nullptr, 10));
    limits.input_bytes = std::strtoull(argv[5], nullptr, 10);
    if (limits.memory_bytes == 0 || limits.cpu_time.count() <= 0 || limits.input_bytes == 0) return Usage(stderr, 2);
  }
  LimitSelf(limits.memory_bytes, static_cast<rlim_t>(limits.cpu_time.count()));

  // The server looked at the file, but it may have been replaced since.
  const auto bytes = veltrano::transfer::ReadRegularFile(argv[2], limits.input_bytes, "the file");
  if (!bytes.ok()) return Refuse(bytes.status().message());
  const auto svg = kind == "wmf" ? veltrano::transfer::WmfToSvg(*bytes) : veltrano::transfer::EmfToSvg(*bytes);
  if (!svg.ok()) return Refuse(svg.status().message());
  if (std::fwrite(svg->data(), 1, svg->size(), stdout) != svg->size() || std::fflush(stdout) != 0) return 1;
  return 0;
}
