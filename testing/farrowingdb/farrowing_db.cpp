/*
 * Builds and reads back test fixtures for the farrowing import. WriteFarrowingDatabase fills a
 * SQLite table dat with one column per brovik column, an unread Pen column and a Delete flag,
 * marking rows whose ID is in `imported`. ReadImportedMarks then returns those flags by ID.
 * GenerateRows makes reproducible random rows, and the record-manager helpers create empty
 * registration files from a FileSpec or read back every record of such a file. WriteHerdwiseIni
 * writes the ini file naming the database path.
 */
#include "testing/farrowingdb/farrowing_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>

#include "platform/recordmanager/record_manager.h"

namespace veltrano::farrowingdb {
namespace fs = std::filesystem;
namespace rm = recordmanager;
using brovik::kColumnCount;
using brovik::kColumnNames;

namespace {

Status SqliteFailure(sqlite3* db, const std::string& what) {
  // db is null when sqlite3_open could not even allocate a handle.
  return Status::IoError(what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "no database"));
}

// Only these three columns are declared INTEGER; all others are TEXT.
bool IsIntegerColumn(int column) {
  return column == brovik::kAlive || column == brovik::kDead || column == brovik::kWeak;
}

std::string Clock(int seconds) {
  char text[16];
  // Hours wrap at 24, so a clock past midnight reads as the next day's time: 90000 seconds gives
  // "01:00:00".
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return text;
}

rm::FileSpec Spec(uint16_t record_length, bool variable, rm::KeySegment sow, rm::KeySegment day) {
  rm::FileSpec spec;
  spec.record_length = record_length;
  spec.page_size = 1024;
  spec.file_flags = variable ? rm::kFileVariableLength : 0;
  spec.keys = {{sow, day}};
  return spec;
}

}  // namespace

Status WriteFarrowingDatabase(const fs::path& file, const std::vector<FarrowingRow>& rows,
                              const std::vector<int64_t>& imported) {
  std::error_code error;
  // The old file is removed first so the table is always created fresh; the error of a missing
  // file is ignored.
  fs::remove(file, error);
  sqlite3* db = nullptr;
  if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) {
    Status status = SqliteFailure(db, "cannot create " + file.string());
    // sqlite3_open can hand back a handle even when it fails, so it is closed here.
    sqlite3_close(db);
    return status;
  }
  // Parameter 1 is ID, brovik column c binds at c + 2, and Delete is last at kColumnCount + 2.
  std::string create = "CREATE TABLE dat(ID INTEGER PRIMARY KEY";
  std::string insert = "INSERT INTO dat(ID";
  std::string placeholders = "?";
  for (int column = 0; column < kColumnCount; ++column) {
    create += std::string(", \"") + kColumnNames[column] + "\" " + (IsIntegerColumn(column) ? "INTEGER" : "TEXT");
    insert += std::string(", \"") + kColumnNames[column] + "\"";
    placeholders += ", ?";
  }
  // A column the import does not read, as the real table has more.
  create += ", Pen TEXT, \"Delete\" INTEGER NOT NULL DEFAULT 0);";
  insert += ", \"Delete\") VALUES(" + placeholders + ", ?)";
  Status status;
  sqlite3_stmt* statement = nullptr;
  // The table is created inside the transaction that holds all inserts. If a step fails, COMMIT is
  // skipped and closing the connection rolls the work back.
  if (sqlite3_exec(db, ("BEGIN;" + create).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    status = SqliteFailure(db, "cannot make table dat");
  }
  // The loop stops at the first failed insert.
  for (size_t i = 0; status.ok() && i < rows.size(); ++i) {
    const FarrowingRow& row = rows[i];
    sqlite3_bind_int64(statement, 1, row.id);
    for (int column = 0; column < kColumnCount; ++column) {
      const std::string& value = row.Text(static_cast<brovik::Column>(column));
      if (row.IsNull(static_cast<brovik::Column>(column))) {
        sqlite3_bind_null(statement, column + 2);
      } else {
        // SQLITE_STATIC is enough because the row's string outlives sqlite3_step for this row.
        sqlite3_bind_text(statement, column + 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
      }
    }
    // A row listed in `imported` gets Delete = 1; every other row gets 0.
    const bool marked = std::find(imported.begin(), imported.end(), row.id) != imported.end();
    sqlite3_bind_int(statement, kColumnCount + 2, marked ? 1 : 0);
    if (sqlite3_step(statement) != SQLITE_DONE) status = SqliteFailure(db, "cannot insert row");
    // Reset lets the statement run again; every parameter is rebound on the next row.
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  if (status.ok() && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    status = SqliteFailure(db, "cannot commit");
  }
  sqlite3_close(db);
  return status;
}

Result<std::map<int64_t, bool>> ReadImportedMarks(const fs::path& file) {
  sqlite3* db = nullptr;
  std::map<int64_t, bool> marks;
  Status status;
  sqlite3_stmt* statement = nullptr;
  // The file is opened read-only; a failed open and a failed prepare both give the same error.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "SELECT ID, \"Delete\" FROM dat", -1, &statement, nullptr) != SQLITE_OK) {
    status = SqliteFailure(db, "cannot read " + file.string());
  }
  // The loop ends at the first step result other than a row.
  while (status.ok() && sqlite3_step(statement) == SQLITE_ROW) {
    // ID is the primary key, so each row gives its own map entry.
    marks[sqlite3_column_int64(statement, 0)] = sqlite3_column_int(statement, 1) != 0;
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  // finalize and close are still called on the failure path; SQLite accepts null handles there.
  if (!status.ok()) return status;
  return marks;
}

std::vector<FarrowingRow> GenerateRows(size_t count, uint32_t seed) {
  // With the same standard library, the same count and seed give the same rows.
  std::mt19937 random(seed);
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<FarrowingRow> rows;
  rows.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    FarrowingRow row;
    // IDs run from 1 to count.
    row.id = static_cast<int64_t>(i + 1);
    const int start = pick(0, 86399);
    char time[32];
    // Time is "DD.MM.YY hh:mm:ss" with days 1..28, so every month is valid, and years 05..30.
    std::snprintf(time, sizeof time, "%02d.%02d.%02d %s", pick(1, 28), pick(1, 12), pick(5, 30), Clock(start).c_str());
    row.Set(brovik::kSow, std::to_string(pick(1, 99999)));
    row.Set(brovik::kTime, time);
    // The stop time falls 1 minute to 6 hours after the start and may wrap past midnight.
    row.Set(brovik::kStopTime, Clock(start + pick(60, 6 * 3600)));
    row.Set(brovik::kAlive, std::to_string(pick(5, 18)));
    row.Set(brovik::kDead, std::to_string(pick(0, 3)));
    row.Set(brovik::kWeak, std::to_string(pick(0, 2)));
    // Each pair is a value list and its time list, built with the same entry count so that line i
    // of one matches line i of the other.
    const std::pair<brovik::Column, brovik::Column> lists[] = {
        {brovik::kAliveMore, brovik::kAliveTimeMore}, {brovik::kDeadMore, brovik::kDeadTimeMore},
        {brovik::kMumiMore, brovik::kMumiTimeMore},   {brovik::kWeakMore, brovik::kWeakTimeMore},
        {brovik::kBHelpMore, brovik::kBHelpTimeMore}, {brovik::kTempMore, brovik::kTempTimeMore}};
    for (const auto& [values, times] : lists) {
      std::string value_list, time_list;
      for (int entry = pick(1, 3); entry > 0; --entry) {
        // BHelp entries are "Yes" or "No"; the other lists hold numbers from 1 to 40. Every entry,
        // including the last, ends with "\n".
        value_list += (values == brovik::kBHelpMore ? std::string(pick(0, 1) ? "Yes" : "No")
                                                    : std::to_string(pick(1, 40))) + "\n";
        time_list += Clock(start + pick(1, 3600)) + "\n";
      }
      row.Set(values, value_list);
      row.Set(times, time_list);
    }
    std::string medicines, medicine_times, doses, operators;
    // The four medicine lists share one entry count of 1 or 2, so their lines line up.
    for (int entry = pick(1, 2); entry > 0; --entry) {
      medicines += std::to_string(pick(1, 500)) + "\n";
      medicine_times += Clock(start + pick(1, 3600)) + "\n";
      // Doses have one decimal, such as "3.7".
      doses += std::to_string(pick(1, 9)) + "." + std::to_string(pick(0, 9)) + "\n";
      operators += "op" + std::to_string(pick(1, 9)) + "\n";
    }
    row.Set(brovik::kMedMore, medicines);
    row.Set(brovik::kMedTimeMore, medicine_times);
    row.Set(brovik::kDosisMore, doses);
    row.Set(brovik::kOperatorMore, operators);
    rows.push_back(std::move(row));
  }
  return rows;
}

rm::FileSpec OttlaSpec() {
  // Ottla files hold fixed-length event records; terminal files below hold variable-length
  // farrowing records.
  return Spec(brovik::kEventRecordSize, false, {3, 6, rm::kKeyDuplicates | rm::kKeySegmented},
              {9, 2, rm::kKeyDuplicates});
}

rm::FileSpec TerminalSpec() {
  return Spec(brovik::kFarrowingRecordSize, true, {5, 6, rm::kKeyDuplicates | rm::kKeySegmented},
              {3, 2, rm::kKeyDuplicates});
}

Status CreateRecordFile(const fs::path& file, const rm::FileSpec& spec) {
  rm::RecordManager manager;
  std::array<uint8_t, rm::kFileSpecSize> bytes;
  // The create call takes the encoded spec as its data buffer with the spec size as length; the
  // path goes in the 255-byte key buffer.
  rm::EncodeFileSpec(spec, 0, {}, bytes);
  std::array<uint8_t, rm::kPositionBlockSize> block{};
  std::string path = file.string();
  // The path is padded with NULs to the full 255 bytes passed as the key length.
  path.resize(255, '\0');
  uint32_t length = rm::kFileSpecSize;
  if (int16_t status = manager.Call(rm::kOpCreate, block.data(), bytes.data(), &length, path.data(), 255, 0);
      status != rm::kStatusOk) {
    return Status::IoError("cannot create " + file.string() + ": status " + std::to_string(status));
  }
  return Status::Ok();
}

Status WriteRegistrationTemplates(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (Status status = CreateRecordFile(folder / "ottla.reg", OttlaSpec()); !status.ok()) return status;
  return CreateRecordFile(folder / "terminal.reg", TerminalSpec());
}

Result<std::vector<std::vector<uint8_t>>> ReadRecords(const fs::path& file) {
  rm::RecordManager manager;
  std::array<uint8_t, rm::kPositionBlockSize> block{};
  std::string path = file.string();
  path.resize(255, '\0');
  uint32_t length = 0;
  int16_t status = manager.Call(rm::kOpOpen, block.data(), nullptr, &length, path.data(), 255, rm::kModeReadOnly);
  if (status != rm::kStatusOk) return Status::IoError("cannot open " + file.string() + ": status " + std::to_string(status));
  std::vector<std::vector<uint8_t>> records;
  // The first call is step-first and every later call is step-next, until a status other than OK.
  for (uint16_t operation = rm::kOpStepFirst;; operation = rm::kOpStepNext) {
    std::vector<uint8_t> record(4096);
    // length goes in as the buffer size and comes back as the record's length, which trims the
    // record.
    length = static_cast<uint32_t>(record.size());
    status = manager.Call(operation, block.data(), record.data(), &length, nullptr, 0, 0);
    if (status != rm::kStatusOk) break;
    record.resize(length);
    records.push_back(std::move(record));
  }
  length = 0;
  // The close status is not checked.
  manager.Call(rm::kOpClose, block.data(), nullptr, &length, nullptr, 0, 0);
  // Only end of file counts as a full read; any other stop status is an error.
  if (status != rm::kStatusEndOfFile) return Status::IoError("cannot read " + file.string());
  return records;
}

Status WriteHerdwiseIni(const fs::path& program_folder, const std::string& database_path) {
  // With glibc, the "e" in the mode opens the file close-on-exec.
  FILE* file = std::fopen((program_folder / "herdwise.ini").c_str(), "we");
  if (file == nullptr) return Status::IoError("cannot write herdwise.ini in " + program_folder.string());
  // The ini lines end with a carriage return and line feed, and the path is written as given.
  std::fprintf(file, "[Ottla]\r\nDatabasePath=%s\r\n", database_path.c_str());
  std::fclose(file);
  return Status::Ok();
}

}  // namespace veltrano::farrowingdb
