// What the import's tests share: sample rows, and a fixture with a fresh
// current folder holding the templates, a database and herdwise.ini, that
// runs the import and reads back the log, the marks and the records.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "farrowimport/registration_import.h"
#include "platform/recordmanager/record_manager.h"
#include "testing/farrowingdb/farrowing_db.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::brovik {

namespace rm = recordmanager;
namespace fs = std::filesystem;
using Records = std::vector<std::vector<uint8_t>>;

inline FarrowingRow Row(int64_t id, const std::string& sow, const std::string& time, const std::string& stop) {
  FarrowingRow row;
  row.id = id;
  row.Set(kSow, sow);
  row.Set(kTime, time);
  row.Set(kStopTime, stop);
  row.Set(kAlive, "11");
  row.Set(kDead, "1");
  row.Set(kWeak, "0");
  row.Set(kAliveMore, "2\n");
  row.Set(kAliveTimeMore, "10:15:00\n");
  row.Set(kMedMore, "17\n");
  row.Set(kMedTimeMore, "10:20:00\n");
  row.Set(kDosisMore, "1.5\n");
  row.Set(kOperatorMore, "Ib\n");
  return row;
}

// A sample database with good, malformed, over-long and already imported rows.
inline std::vector<FarrowingRow> SampleRows() {
  std::vector<FarrowingRow> rows = {
      Row(1, "101", "05.03.07 10:00:00", "11:30:00"),
      Row(2, "102", "", "11:30:00"),                      // no start
      Row(3, "1234567", "05.03.07 10:00:00", "11:30:00"),  // sow over 6
      Row(4, "104", "06.03.07 22:00:00", "01:00:00"),
      Row(5, "105", "07.03.07 10:00:00", "11:00:00"),     // imported before
      Row(6, "106", "07.03.07 10:00:00", "11:00:00"),     // Alive is text
      Row(7, "107", "07.03.07 10:00:00", "11:00:00"),     // operator over 10
  };
  rows[5].Set(kAlive, "many");
  rows[6].Set(kOperatorMore, "Hans Christian\n");
  return rows;
}

// In a fresh current folder: REG_FIL/ with the templates, db/database.mdb,
// herdwise.ini naming db, and an empty registration folder reg/.
class RegistrationImportTest : public ::testing::Test {
 protected:
  RegistrationImportTest() : cwd_(dir_.path()) {
    EXPECT_TRUE(farrowingdb::WriteRegistrationTemplates(dir_ / "REG_FIL").ok());
    fs::create_directories(dir_ / "db");
    fs::create_directories(dir_ / "reg");
    EXPECT_TRUE(farrowingdb::WriteHerdwiseIni(dir_.path(), (dir_ / "db").string()).ok());
  }

  void WriteDatabase(const std::vector<FarrowingRow>& rows, const std::vector<int64_t>& imported = {}) {
    ASSERT_TRUE(farrowingdb::WriteFarrowingDatabase(dir_ / "db" / "database.mdb", rows, imported).ok());
  }

  RegistrationImport::Outcome RunImport(const std::string& registration_directory,
                                        size_t rows_per_batch = RegistrationImport::kRowsPerBatch) {
    ImportLog log(dir_ / "brovik.log");
    FolderLock lock = StartRun(registration_directory, log);
    TFileSlotTable slots(rm_, box_, log);
    RegistrationImport import(slots, log, box_, rows_per_batch);
    const auto outcome = import.Run(std::move(lock), registration_directory, dir_ / "herdwise.ini");
    for (int slot = 0; slot < TFileSlotTable::kSlotCount; ++slot) {
      EXPECT_FALSE(slots.IsOpen(slot)) << "every file is closed at the end";
    }
    EXPECT_EQ(rm_.open_files(), 0u);
    imported_ = import.rows_imported();
    failed_ = import.rows_failed();
    return outcome;
  }

  std::vector<std::string> LogLines() {
    std::istringstream text(testsupport::ReadFileBytes(dir_ / "brovik.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

  // Runs `sql` on the database straight through SQLite (to give rows what
  // the table's own writer would not).
  void ChangeDatabase(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "db" / "database.mdb").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }

  // "Delete" of every row by rowid.
  std::map<int64_t, bool> MarksByRowid() {
    std::map<int64_t, bool> marks;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_open((dir_ / "db" / "database.mdb").c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT rowid, \"Delete\" FROM dat", -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        marks[sqlite3_column_int64(statement, 0)] = sqlite3_column_int(statement, 1) != 0;
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return marks;
  }

  std::map<int64_t, bool> Marks() { return *farrowingdb::ReadImportedMarks(dir_ / "db" / "database.mdb"); }
  Records ReadRecords(const char* name) { return *farrowingdb::ReadRecords(dir_ / "reg" / name); }

  std::string RegFolder() { return (dir_ / "reg").string() + "/"; }

  // The records ConvertRow makes of `rows`, per file.
  static std::pair<Records, Records> ExpectedRecords(const std::vector<FarrowingRow>& rows) {
    std::pair<Records, Records> expected;
    for (const FarrowingRow& row : rows) {
      const Result<std::vector<PendingRecord>> records = ConvertRow(row);
      EXPECT_TRUE(records.ok());
      for (const PendingRecord& record : *records) {
        (record.file == RegFile::kOttla ? expected.first : expected.second).push_back(record.bytes);
      }
    }
    return expected;
  }

  testsupport::TempDir dir_;
  farrowingdb::ScopedCurrentPath cwd_;
  rm::RecordManager rm_;
  farrowingdb::RecordingErrorBox box_;
  int64_t imported_ = 0;
  int64_t failed_ = 0;
};

}  // namespace veltrano::brovik
