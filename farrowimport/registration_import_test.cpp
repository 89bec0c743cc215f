#include "farrowimport/registration_import.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/recordmanager/record_manager.h"
#include "testing/farrowingdb/farrowing_db.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::brovik {
namespace {

namespace fs = std::filesystem;
namespace rm = recordmanager;
using Records = std::vector<std::vector<uint8_t>>;

FarrowingRow Row(int64_t id, const std::string& sow, const std::string& time, const std::string& stop) {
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
std::vector<FarrowingRow> SampleRows() {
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

  RegistrationImport::Outcome RunImport(const std::string& registration_directory) {
    ImportLog log(dir_ / "brovik.log");
    TFileSlotTable slots(rm_, box_, log);
    RegistrationImport import(slots, log, box_);
    const auto outcome = import.Run(registration_directory, dir_ / "herdwise.ini");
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

TEST_F(RegistrationImportTest, GoodRowsAreWrittenAndMarkedBadRowsLoggedAndLeft) {
  const std::vector<FarrowingRow> rows = SampleRows();
  WriteDatabase(rows, {5});
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  EXPECT_TRUE(box_.boxes.empty());
  EXPECT_EQ(imported_, 2);
  EXPECT_EQ(failed_, 4);

  const std::map<int64_t, bool> marks = Marks();
  EXPECT_EQ(marks, (std::map<int64_t, bool>{{1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, false},
                                            {7, false}}));
  const auto [ottla, terminal] = ExpectedRecords({rows[0], rows[3]});
  EXPECT_EQ(ReadRecords("ottla.reg"), ottla);
  EXPECT_EQ(ReadRecords("terminal.reg"), terminal);
  ASSERT_EQ(terminal.size(), 4u);
  EXPECT_EQ(terminal[2], EncodeFarrowingRecord(9928, "104", 11, 1, 0)) << "ended on 7 March, after midnight";

  const std::vector<std::string> log = LogLines();
  const std::string connection = "Driver={SQLite3};Database=" + (dir_ / "db").string() +
                                 "/database.mdb;NoCreat=1;StepAPI=1;Timeout=10000;";
  const std::vector<std::string> expected = {
      "ConnectionString", connection, "Connected", "Table open", "Dataset open",
      "Import 101",
      "Import 102", "Exception: Time: '' is not a valid date and time",
      "Import 1234567", "Exception: Sow: '1234567' is longer than 6 characters",
      "Import 104",
      "Import 106", "Exception: Alive: 'many' is not a whole number",
      "Import 107", "Exception: OperatorMore: 'Hans Christian' is longer than 10 characters",
  };
  EXPECT_EQ(log, expected);
}

TEST_F(RegistrationImportTest, ASecondRunWritesNothingTwice) {
  WriteDatabase(SampleRows());
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  const Records ottla = ReadRecords("ottla.reg");
  const Records terminal = ReadRecords("terminal.reg");
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  EXPECT_EQ(imported_, 0);
  EXPECT_EQ(failed_, 4) << "the bad rows are tried again, once each";
  EXPECT_EQ(ReadRecords("ottla.reg"), ottla);
  EXPECT_EQ(ReadRecords("terminal.reg"), terminal);
}

TEST_F(RegistrationImportTest, FailedInsertLeavesTheRowUnmarked) {
  // A terminal.reg whose key (record type, sow number and day) takes no
  // duplicates: row 2's farrowing (4 March) goes in, but its medicine falls
  // on 5 March like row 1's and is refused, so the row's farrowing record
  // must go again while row 1, in the same transaction, stays.
  rm::FileSpec spec = farrowingdb::TerminalSpec();
  spec.keys = {{{1, 1, rm::kKeySegmented}, {5, 6, rm::kKeySegmented}, {3, 2, 0}}};
  ASSERT_TRUE(farrowingdb::CreateRecordFile(dir_ / "reg" / "terminal.reg", spec).ok());

  std::vector<FarrowingRow> rows = {Row(1, "101", "05.03.07 10:00:00", "11:30:00"),
                                    Row(2, "101", "04.03.07 12:00:00", "13:30:00"),
                                    Row(3, "103", "05.03.07 12:00:00", "13:30:00")};
  WriteDatabase(rows);
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  EXPECT_EQ(Marks(), (std::map<int64_t, bool>{{1, true}, {2, false}, {3, true}}));
  const auto [ottla, terminal] = ExpectedRecords({rows[0], rows[2]});
  EXPECT_EQ(ReadRecords("ottla.reg"), ottla) << "nothing of row 2 reached ottla.reg";
  EXPECT_EQ(ReadRecords("terminal.reg"), terminal) << "row 2's farrowing record is gone, row 1's records stay";
  const std::vector<std::string> log = LogLines();
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[6], "Import 101");
  EXPECT_EQ(log[7], "Exception: insert into terminal.reg failed with status 5; nothing of the row was written");
}

TEST_F(RegistrationImportTest, DatabaseThatCannotBeOpenedShowsItsErrorAndClosesTheFiles) {
  struct Case {
    const char* name;
    std::string database_path;
    bool with_table;
    const char* message_start;
  };
  const Case cases[] = {
      {"no DatabasePath", "", true, "DatabasePath is not set"},
      {"over-long DatabasePath", "/" + std::string(79, 'p'), true, "DatabasePath is longer than 79 characters"},
      {"DatabasePath that would change the connection", (dir_ / "db").string() + ";Driver=x", true,
       "DatabasePath and OdbcDriver may hold no"},
      {"no database file", (dir_ / "nowhere").string(), true, "cannot connect to the database"},
      {"no table dat", (dir_ / "db").string(), false, "SELECT"},
  };
  for (const Case& c : cases) {
    box_.boxes.clear();
    ASSERT_TRUE(farrowingdb::WriteHerdwiseIni(dir_.path(), c.database_path).ok());
    fs::remove(dir_ / "db" / "database.mdb");
    if (c.with_table) {
      WriteDatabase({Row(1, "101", "05.03.07 10:00:00", "11:30:00")});
    } else {
      testsupport::WriteFileBytes(dir_ / "db" / "database.mdb", "");
    }
    EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kDatabaseFailed) << c.name;
    ASSERT_EQ(box_.boxes.size(), 1u) << c.name;
    EXPECT_EQ(box_.boxes[0].rfind(std::string("Ottla Import|") + c.message_start, 0), 0u) << box_.boxes[0];
    const std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "Exception: " + box_.boxes[0].substr(13)) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "nowhere" / "database.mdb")) << "a missing database is never created";
  }
}

TEST_F(RegistrationImportTest, RegistrationFileThatCannotBeOpenedStopsBeforeTheDatabase) {
  WriteDatabase(SampleRows());
  fs::remove(dir_ / "REG_FIL" / "terminal.reg");
  EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kRegistrationFileFailed);
  EXPECT_EQ(box_.boxes, std::vector<std::string>{"Fejl|Filen: " + RegFolder() + "terminal.reg kunne ikke åbnes!"});
  EXPECT_TRUE(LogLines().empty()) << "no row was read";
  for (const auto& [id, marked] : Marks()) EXPECT_FALSE(marked) << id;
}

}  // namespace
}  // namespace veltrano::brovik
