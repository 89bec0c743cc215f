// The import log "brovik.log": created empty when the program starts (an
// older one is overwritten), one entry a line, each line on disk at once.
// When the file cannot be made, lines go nowhere and the import goes on.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace veltrano::brovik {

inline constexpr char kImportLogName[] = "brovik.log";

class ImportLog {
 public:
  explicit ImportLog(const std::filesystem::path& file);
  ~ImportLog();
  ImportLog(const ImportLog&) = delete;
  ImportLog& operator=(const ImportLog&) = delete;

  void Line(std::string_view text);

 private:
  FILE* file_;
};

}  // namespace veltrano::brovik
