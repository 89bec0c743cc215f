#include "farrowimport/import_log.h"

#include <fcntl.h>
#include <unistd.h>

namespace veltrano::brovik {
namespace {

// Every line goes to the end of the file, so the lines of a run started in
// the same folder meanwhile never leave a gap or overwrite this run's.
FILE* OpenLog(const std::filesystem::path& file) {
  const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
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

void ImportLog::StartAnew() {
  if (file_ != nullptr) (void)!ftruncate(fileno(file_), 0);
}

void ImportLog::Line(std::string_view text) {
  if (file_ == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fputc('\n', file_);
  std::fflush(file_);
}

}  // namespace veltrano::brovik
