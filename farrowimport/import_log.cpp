#include "farrowimport/import_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace veltrano::brovik {
namespace {

// Emptied, then every line goes to the end of the file: a run started in
// the same folder meanwhile empties it again, and the lines that follow
// then come after its lines instead of behind a gap of zero bytes.
FILE* OpenLog(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* log = fdopen(fd, "a");
  if (log == nullptr) close(fd);
  return log;
}

}  // namespace

ImportLog::ImportLog(const std::filesystem::path& file) : file_(OpenLog(file)) {}

ImportLog::~ImportLog() {
  if (file_ != nullptr) std::fclose(file_);
}

void ImportLog::Line(std::string_view text) {
  if (file_ == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace veltrano::brovik
