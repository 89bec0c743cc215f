// One record-manager file on disk: an SQLite database with the file's
// specification and its records in insertion order, each with the values of
// its keys in indexed columns.
// Every method answers with a record-manager status code (record_manager.h).
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/recordmanager/file_spec.h"

namespace veltrano::recordmanager {

class RecordFile {
 public:
  // Opens an existing file: file not found, invalid file name (a folder),
  // access denied, or not a record file.
  static int16_t Open(const std::string& path, bool read_only, std::unique_ptr<RecordFile>* file);

  // Makes an empty file with `spec`, built beside `path` and renamed into
  // place, so a failed Create never leaves half a file. Without `replace`
  // an existing file is kept and the status is file already exists.
  static int16_t Create(const std::string& path, const FileSpec& spec, bool replace);

  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  const FileSpec& spec() const { return spec_; }
  bool read_only() const { return read_only_; }

  // Appends `record` with its key values; duplicate key when a key without
  // duplicates already holds one of its values. Outside a transaction the
  // record is on disk when the call returns.
  // REQUIRES: the record's length suits the specification.
  int16_t Insert(std::span<const uint8_t> record);

  // A transaction of this file: Begin (no change when one is open), Commit
  // (on disk when it returns 0; a failed commit rolls back) and Rollback.
  int16_t Begin();
  int16_t Commit();
  void Rollback();
  bool in_transaction() const { return in_transaction_; }

  // The number of records and, per key, the number of distinct values.
  int16_t Count(uint32_t* records, std::vector<uint32_t>* unique_values);

  // The first record whose id is above `after` (0: the first of the file):
  // its id and bytes; end of file (9) when there is none.
  int16_t RecordAfter(int64_t after, int64_t* id, std::vector<uint8_t>* record);

 private:
  RecordFile(sqlite3* db, FileSpec spec, bool read_only) : db_(db), spec_(std::move(spec)), read_only_(read_only) {}
  int16_t Prepare(sqlite3_stmt** statement, const char* sql);

  sqlite3* db_;
  FileSpec spec_;
  bool read_only_;
  bool in_transaction_ = false;
  sqlite3_stmt* insert_record_ = nullptr;
  sqlite3_stmt* record_after_ = nullptr;
};

}  // namespace veltrano::recordmanager
