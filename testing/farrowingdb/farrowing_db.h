// Sample farrowing-registration databases and registration-file templates
// for the import's tests, benchmark and trying it by hand: the table "dat"
// written straight through SQLite (so the import's ODBC reading is what is
// tested), the empty template files of "REG_FIL", and reading back what the
// import wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "farrowimport/error_box.h"
#include "farrowimport/farrowing_row.h"
#include "platform/base/status.h"
#include "platform/recordmanager/file_spec.h"

namespace veltrano::farrowingdb {

using brovik::FarrowingRow;

// Writes `rows` as table "dat" of a new SQLite database `file` (replacing
// it). A row's id is its "ID" (0 and negative ones too); `imported`
// holds the ids whose "Delete" starts true. Alive, Dead and Weak are
// INTEGER columns, so a text that is no number stays text.
Status WriteFarrowingDatabase(const std::filesystem::path& file, const std::vector<FarrowingRow>& rows,
                              const std::vector<int64_t>& imported = {});

// "Delete" of every row by "ID".
Result<std::map<int64_t, bool>> ReadImportedMarks(const std::filesystem::path& file);

// `count` well-formed rows with one to three entries in each list and one
// or two medicines; the same seed gives the same rows.
std::vector<FarrowingRow> GenerateRows(size_t count, uint32_t seed);

// The definitions of the two registration files: "ottla.reg" with 14-byte
// records, "terminal.reg" with records of 26 bytes and more; key 0 of both
// is the sow number and the day, duplicates allowed.
recordmanager::FileSpec OttlaSpec();
recordmanager::FileSpec TerminalSpec();

// Creates an empty record-manager file (replacing one that is there).
Status CreateRecordFile(const std::filesystem::path& file, const recordmanager::FileSpec& spec);

// Writes `folder`/ottla.reg and `folder`/terminal.reg, empty, creating the folder.
Status WriteRegistrationTemplates(const std::filesystem::path& folder);

// Every record of a record-manager file in insertion order.
Result<std::vector<std::vector<uint8_t>>> ReadRecords(const std::filesystem::path& file);

// Writes "herdwise.ini" in `program_folder` with [Ottla] DatabasePath.
Status WriteHerdwiseIni(const std::filesystem::path& program_folder, const std::string& database_path);

}  // namespace veltrano::farrowingdb

namespace veltrano::farrowingdb {

// An error box that keeps "caption|text" of every box shown.
class RecordingErrorBox : public brovik::ErrorBox {
 public:
  void Show(const std::string& caption, const std::string& text) override { boxes.push_back(caption + "|" + text); }
  std::vector<std::string> boxes;
};

// Makes `folder` the current folder for the object's lifetime (the import
// finds its templates in ./REG_FIL/ and writes its log there).
class ScopedCurrentPath {
 public:
  explicit ScopedCurrentPath(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentPath() { std::filesystem::current_path(previous_); }
  ScopedCurrentPath(const ScopedCurrentPath&) = delete;
  ScopedCurrentPath& operator=(const ScopedCurrentPath&) = delete;

 private:
  std::filesystem::path previous_;
};

}  // namespace veltrano::farrowingdb
