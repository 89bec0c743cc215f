#include "farrowimport/import_log.h"

namespace veltrano::brovik {

ImportLog::ImportLog(const std::filesystem::path& file) : file_(std::fopen(file.c_str(), "we")) {}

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
