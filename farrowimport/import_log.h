// The import log "brovik.log": one entry a line, each line on disk at once.
// A run empties it at its start (an older log is overwritten), once it has
// tried the registration folder's lock; a run that finds another import at
// work there adds its one line to that run's log instead.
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

  // Empties the log: this run's lines start it.
  void StartAnew();
  void Line(std::string_view text);

 private:
  FILE* file_;
};

}  // namespace veltrano::brovik
