// veltftp-metafile: decodes one letterhead picture for veltftp's report
// server, in a process of its own (see metafile_converter.h).
//
//   veltftp-metafile wmf|emf|bmp|ico FILE [MEMORY-BYTES CPU-SECONDS INPUT-BYTES]
//
// Writes the picture's pixels to standard output as a raster
// (picture_raster.h): a bitmap or icon at its own size, a metafile drawn
// into a square of kDrawingRasterSide pixels. Before reading the file it
// limits its own address space and CPU time (the server passes its limits).
// Exit codes: 0 converted; 1 the file cannot be read, is not a regular
// file, is empty or too large, or is not a picture of that kind (the
// reason on standard error); 2 the command line was not understood.
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transfer/metafile_limits.h"
#include "transfer/metafile_svg.h"
#include "transfer/picture_decoding.h"
#include "transfer/picture_raster.h"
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
  std::fputs("usage: veltftp-metafile wmf|emf|bmp|ico FILE [MEMORY-BYTES CPU-SECONDS INPUT-BYTES]\n"
             "Writes the picture FILE as a raster to standard output.\n"
             "Exit codes: 0 converted, 1 not converted (reason on standard error), 2 usage.\n",
             out);
  return code;
}

// Where the reason for a refusal goes: standard error as the program
// started. The libraries' own complaints (libpng's errors, Qt's warnings)
// go nowhere, so the server gets the reason alone.
int g_reason_fd = STDERR_FILENO;

void KeepStandardErrorForTheReason() {
  const int reason = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (reason < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) return;
  ::close(null);
  g_reason_fd = reason;
}

int Refuse(const std::string& reason) {
  const std::string line = reason + "\n";
  const ssize_t written = ::write(g_reason_fd, line.data(), line.size());
  (void)written;
  return 1;
}

void LimitSelf(rlim_t memory_bytes, rlim_t cpu_seconds) {
#ifndef VELTFTP_METAFILE_ASAN
  // Each thread of Qt's image conversions would otherwise reserve an
  // allocation arena of 64 MB of address space: a few of them take the
  // limit from the pictures.
  mallopt(M_ARENA_MAX, 1);
  const rlimit memory{memory_bytes, memory_bytes};
  setrlimit(RLIMIT_AS, &memory);
#else
  (void)memory_bytes;
#endif
  // SIGXCPU at the soft limit, SIGKILL a second later.
  const rlimit cpu{cpu_seconds, cpu_seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
}

// The metafile as SVG, drawn into pixels. The conversion libraries come
// first: libemf2svg shuts fontconfig down, and the application that Qt's
// text needs starts it again.
veltrano::Result<QImage> DrawnMetafile(const std::string& kind, const std::string& bytes) {
  const auto svg = kind == "wmf" ? veltrano::transfer::WmfToSvg(bytes) : veltrano::transfer::EmfToSvg(bytes);
  if (!svg.ok()) return svg.status();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "veltftp-metafile";
  static char* argv[] = {name, nullptr};
  const QGuiApplication app(argc, argv);
  return veltrano::transfer::RasteriseDrawing(QByteArray::fromStdString(*svg));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    return Usage(stdout, 0);
  }
  if (argc != 3 && argc != 6) return Usage(stderr, 2);
  const std::string kind = argv[1];
  const bool metafile = kind == "wmf" || kind == "emf";
  if (!metafile && kind != "bmp" && kind != "ico") return Usage(stderr, 2);
  MetafileLimits limits;
  if (argc == 6) {
    limits.memory_bytes = std::strtoull(argv[3], nullptr, 10);
    limits.cpu_time = std::chrono::seconds(std::strtoll(argv[4], nullptr, 10));
    limits.input_bytes = std::strtoull(argv[5], nullptr, 10);
    if (limits.memory_bytes == 0 || limits.cpu_time.count() <= 0 || limits.input_bytes == 0) return Usage(stderr, 2);
  }
  LimitSelf(limits.memory_bytes, static_cast<rlim_t>(limits.cpu_time.count()));
  KeepStandardErrorForTheReason();

  // The server looked at the file, but it may have been replaced since.
  const auto bytes = veltrano::transfer::ReadRegularFile(argv[2], limits.input_bytes, "the file");
  if (!bytes.ok()) return Refuse(bytes.status().message());
  const veltrano::Result<QImage> image =
      metafile ? DrawnMetafile(kind, *bytes) : veltrano::transfer::DecodeBitmap(*bytes, kind.c_str());
  if (!image.ok()) return Refuse(image.status().message());
  const QByteArray raster = veltrano::transfer::EncodeRaster(*image);
  const auto length = static_cast<size_t>(raster.size());
  if (std::fwrite(raster.constData(), 1, length, stdout) != length || std::fflush(stdout) != 0) return 1;
  return 0;
}
