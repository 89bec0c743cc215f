/*
 * Runs the registration import end to end in the fixture's folder and checks its outcome, the
 * records in ottla.reg and terminal.reg, the Delete marks in the database and the log lines. Each
 * test writes the database, calls RunImport, and compares the files against ExpectedRecords, which
 * builds records through ConvertRow. RunImport also checks that every file slot and record manager
 * file is closed, whatever the outcome. The cases cover row failures that leave a row unmarked for
 * a later run, whole-run failures of the database, the registration folder or the lock file, and a
 * lock held by a second process.
 */
#include "farrowimport/registration_import.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "farrowimport/testing/registration_import_fixture.h"

namespace veltrano::brovik {
namespace {

namespace fs = std::filesystem;

TEST_F(RegistrationImportTest, GoodRowsAreWrittenAndMarkedBadRowsLoggedAndLeft) {
  const std::vector<FarrowingRow> rows = SampleRows();
  // Row ID 5 is written already marked, so the run skips it entirely. It gets no log line and
  // counts neither as imported nor as failed. That leaves 2 imported (rows 1 and 4) and 4 failed
  // (rows 2, 3, 6 and 7).
  WriteDatabase(rows, {5});
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  // Row failures show no box; they go only to the log.
  EXPECT_TRUE(box_.boxes.empty());
  EXPECT_EQ(imported_, 2);
  EXPECT_EQ(failed_, 4);

  // A bad row keeps its mark false so that a later run tries it again. Only the imported rows 1
  // and 4 and the pre-marked row 5 are true.
  const std::map<int64_t, bool> marks = Marks();
  EXPECT_EQ(marks, (std::map<int64_t, bool>{{1, true}, {2, false}, {3, false}, {4, true}, {5, true}, {6, false},
                                            {7, false}}));
  const auto [ottla, terminal] = ExpectedRecords({rows[0], rows[3]});
  EXPECT_EQ(ReadRecords("ottla.reg"), ottla);
  EXPECT_EQ(ReadRecords("terminal.reg"), terminal);
  ASSERT_EQ(terminal.size(), 4u);
  // Each row adds two terminal.reg records, so index 2 is row 4's first, its farrowing record. Its
  // 01:00 stop is earlier than its 22:00 start, so the end day is the day after the start day.
  EXPECT_EQ(terminal[2], EncodeFarrowingRecord(9928, "104", 11, 1, 0)) << "ended on 7 March, after midnight";

  const std::vector<std::string> log = LogLines();
  // The database path is the folder named in herdwise.ini with /database.mdb appended.
  const std::string connection = "Driver={SQLite3};Database=" + (dir_ / "db").string() +
                                 "/database.mdb;NoCreat=1;StepAPI=1;Timeout=10000;";
  // Five header lines come first, then one "Import <sow>" line for each row tried. Each bad row is
  // followed by one exception line naming the field. The sow is logged before it is checked, so
  // row 3 logs its over-long 1234567.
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
  // The second run sees rows 1, 4 and 5 marked, so only the four unmarked bad rows are tried. Both
  // files must stay byte-identical, so nothing is appended twice.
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
  // The file is created before the run, so the run writes into this file with its stricter key.
  ASSERT_TRUE(farrowingdb::CreateRecordFile(dir_ / "reg" / "terminal.reg", spec).ok());

  std::vector<FarrowingRow> rows = {Row(1, "101", "05.03.07 10:00:00", "11:30:00"),
                                    Row(2, "101", "04.03.07 12:00:00", "13:30:00"),
                                    Row(3, "103", "05.03.07 12:00:00", "13:30:00")};
  WriteDatabase(rows);
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  // Row 2 fails after its farrowing record went in, and the whole row is undone: its mark stays
  // false and its records leave both files. Row 3, read after it, still imports.
  EXPECT_EQ(Marks(), (std::map<int64_t, bool>{{1, true}, {2, false}, {3, true}}));
  const auto [ottla, terminal] = ExpectedRecords({rows[0], rows[2]});
  EXPECT_EQ(ReadRecords("ottla.reg"), ottla) << "nothing of row 2 reached ottla.reg";
  EXPECT_EQ(ReadRecords("terminal.reg"), terminal) << "row 2's farrowing record is gone, row 1's records stay";
  const std::vector<std::string> log = LogLines();
  ASSERT_GE(log.size(), 8u);
  // log[0] to log[4] are the header lines and log[5] is row 1, so log[6] is row 2 (also sow 101)
  // and log[7] is its failure.
  EXPECT_EQ(log[6], "Import 101");
  EXPECT_EQ(log[7], "Exception: insert into terminal.reg failed with status 5; nothing of the row was written");
}

TEST_F(RegistrationImportTest, RowsWhoseIdIsNoWholeNumberOrSharedAreLeftAloneAndTheRunEnds) {
  std::vector<FarrowingRow> rows;
  for (int64_t id = 1; id <= 6; ++id) {
    rows.push_back(Row(id, std::to_string(100 + id), "05.03.07 10:00:00", "11:30:00"));
  }
  rows[2].Set(kTime, "");  // refused
  WriteDatabase(rows);
  // The same table with "ID" an ordinary column (the rowids stay 1 to 6):
  // row 4 gets ID 3.5, row 5 a text, and rows 2 and 6 share ID 6.
  ChangeDatabase(
      "CREATE TABLE loose AS SELECT * FROM dat; DROP TABLE dat; ALTER TABLE loose RENAME TO dat;"
      "UPDATE dat SET ID = 3.5 WHERE rowid = 4; UPDATE dat SET ID = 'x' WHERE rowid = 5;"
      "UPDATE dat SET ID = 6 WHERE rowid = 2;");

  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  // Row 1 is the only row imported. Row 3 fails on its empty Time, rows 4 and 5 on their IDs, and
  // rows 2 and 6 on their shared ID 6.
  EXPECT_EQ(imported_, 1);
  const std::map<int64_t, bool> only_row_1 = {{1, true}, {2, false}, {3, false}, {4, false}, {5, false}, {6, false}};
  // Rows are read by rowid because ID no longer tells them apart.
  EXPECT_EQ(MarksByRowid(), only_row_1) << "no mark reaches a row that was not imported";
  const auto [ottla, terminal] = ExpectedRecords({rows[0]});
  EXPECT_EQ(ReadRecords("ottla.reg"), ottla);
  EXPECT_EQ(ReadRecords("terminal.reg"), terminal);
  const std::vector<std::string> log = LogLines();
  for (const char* line : {"Exception: row 4: ID '3.5' is not a whole number; the row is left alone",
                           "Exception: row 5: ID 'x' is not a whole number; the row is left alone",
                           "Exception: sow 106: row ID 6 was read again; the row is left alone",
                           "Exception: sow 102: marking row ID 6 as imported would change 2 rows; nothing of the row "
                           "is written",
                           "Exception: Time: '' is not a valid date and time"}) {
    // Each message must appear exactly once. One of the rows sharing ID 6 is refused as read
    // again, and the other when its mark would change 2 rows.
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1) << line;
  }

  // Nothing new was marked, so the second run retries the same rows and must again write nothing.
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  EXPECT_EQ(imported_, 0);
  EXPECT_EQ(MarksByRowid(), only_row_1);
  EXPECT_EQ(ReadRecords("ottla.reg"), ottla) << "a second run writes nothing";
  EXPECT_EQ(ReadRecords("terminal.reg"), terminal);
}

TEST_F(RegistrationImportTest, DatabaseThatCannotBeOpenedShowsItsErrorAndClosesTheFiles) {
  struct Case {
    const char* name;
    std::string database_path;
    bool with_table;
    const char* message_start;
  };
  // "/" plus 79 characters is 80, one over the limit. The ";Driver=x" case would add a key to the
  // connection string.
  const Case cases[] = {
      {"no DatabasePath", "", true, "DatabasePath is not set"},
      {"over-long DatabasePath", "/" + std::string(79, 'p'), true, "DatabasePath is longer than 79 characters"},
      {"DatabasePath that would change the connection", (dir_ / "db").string() + ";Driver=x", true,
       "DatabasePath and OdbcDriver may hold no"},
      {"no database file", (dir_ / "nowhere").string(), true, "cannot connect to the database"},
      {"no table dat", (dir_ / "db").string(), false, "SELECT"},
  };
  for (const Case& c : cases) {
    // Each case rewrites herdwise.ini and the database, so nothing carries over from the case
    // before.
    box_.boxes.clear();
    ASSERT_TRUE(farrowingdb::WriteHerdwiseIni(dir_.path(), c.database_path).ok());
    fs::remove(dir_ / "db" / "database.mdb");
    if (c.with_table) {
      WriteDatabase({Row(1, "101", "05.03.07 10:00:00", "11:30:00")});
    } else {
      // An empty file has no table dat, so the failure comes from the SELECT, not from the
      // connection.
      testsupport::WriteFileBytes(dir_ / "db" / "database.mdb", "");
    }
    EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kDatabaseFailed) << c.name;
    ASSERT_EQ(box_.boxes.size(), 1u) << c.name;
    // The box reads "Ottla Import|" plus the message; rfind(..., 0) == 0 tests only the start.
    EXPECT_EQ(box_.boxes[0].rfind(std::string("Ottla Import|") + c.message_start, 0), 0u) << box_.boxes[0];
    const std::vector<std::string> log = LogLines();
    ASSERT_FALSE(log.empty());
    // substr(13) cuts the 13 characters of "Ottla Import|", so the log's last line holds the box's
    // message.
    EXPECT_EQ(log.back(), "Exception: " + box_.boxes[0].substr(13)) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "nowhere" / "database.mdb")) << "a missing database is never created";
  }
}

TEST_F(RegistrationImportTest, RegistrationFileThatCannotBeOpenedStopsBeforeTheDatabase) {
  WriteDatabase(SampleRows());
  // The file is taken from REG_FIL, the templates folder, not from reg/. Yet the box names the
  // file in the registration folder.
  fs::remove(dir_ / "REG_FIL" / "terminal.reg");
  EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kRegistrationFileFailed);
  EXPECT_EQ(box_.boxes, std::vector<std::string>{"Fejl|Filen: " + RegFolder() + "terminal.reg kunne ikke åbnes!"});
  EXPECT_TRUE(LogLines().empty()) << "no row was read";
  for (const auto& [id, marked] : Marks()) EXPECT_FALSE(marked) << id;
}

// Nothing can be opened in a folder that is not there: the box names the
// first registration file, and nothing is made.
TEST_F(RegistrationImportTest, MissingRegistrationFolderShowsTheBoxOfTheFirstFileAndMakesNothing) {
  WriteDatabase(SampleRows());
  // "a-file/" is a folder path through a regular file, the second way a folder can be unreachable.
  testsupport::WriteFileBytes(dir_ / "a-file", "");
  for (const std::string& missing : {(dir_ / "nowhere").string() + "/", (dir_ / "a-file").string() + "/"}) {
    box_.boxes.clear();
    EXPECT_EQ(RunImport(missing), RegistrationImport::Outcome::kRegistrationFileFailed) << missing;
    EXPECT_EQ(box_.boxes, std::vector<std::string>{"Fejl|Filen: " + missing + "ottla.reg kunne ikke åbnes!"});
    const std::vector<std::string> log = LogLines();
    ASSERT_EQ(log.size(), 1u) << missing;
    // A single log line shows the run stopped at the folder before any database or row line.
    EXPECT_EQ(log[0].rfind("Exception: cannot reach the registration folder " + missing + ": ", 0), 0u) << log[0];
  }
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "a-file"), "");
  for (const auto& [id, marked] : Marks()) EXPECT_FALSE(marked) << id;
}

// "brovik.lock" is never followed through a link and must be a regular
// file: anything else of that name is refused with the box naming it, and
// the run touches neither what a link points at nor the registration files.
TEST_F(RegistrationImportTest, LockThatIsNoRegularFileIsRefusedAndNothingIsTouched) {
  WriteDatabase(SampleRows());
  // A first run makes the registration files. WriteDatabase then clears every mark, so any write
  // by a refused run would show as a mark or a changed file.
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  WriteDatabase(SampleRows());  // every row unmarked again
  const fs::path lock = dir_ / "reg" / "brovik.lock";
  const std::string ottla = testsupport::ReadFileBytes(dir_ / "reg" / "ottla.reg");
  const std::string terminal = testsupport::ReadFileBytes(dir_ / "reg" / "terminal.reg");
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* why;
  };
  // For the folder case why is empty, so only the prefix up to ": " is checked.
  const Case cases[] = {
      {"a link to a missing file", [&] { fs::create_symlink(dir_ / "elsewhere", lock); }, "it is a link"},
      {"a link to ottla.reg", [&] { fs::create_symlink(dir_ / "reg" / "ottla.reg", lock); }, "it is a link"},
      {"a link to ottla.reg by a relative name", [&] { fs::create_symlink("ottla.reg", lock); }, "it is a link"},
      {"a folder", [&] { fs::create_directory(lock); }, ""},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); }, "the lock must be a regular file"},
  };
  for (const Case& c : cases) {
    // Removes the previous case's lock, or the one left by the first run, before making the next
    // kind.
    fs::remove(lock);
    box_.boxes.clear();
    c.make();
    EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kRegistrationFileFailed) << c.name;
    EXPECT_EQ(box_.boxes, std::vector<std::string>{"Fejl|Filen: " + RegFolder() + "brovik.lock kunne ikke åbnes!"})
        << c.name;
    const std::vector<std::string> log = LogLines();
    // Only one line, although a full run came before, so each run's log replaces the earlier one.
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_EQ(log[0].rfind("Exception: cannot open " + lock.string() + ": " + c.why, 0), 0u) << log[0];
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere")) << c.name;
    EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "reg" / "ottla.reg"), ottla) << c.name;
    EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "reg" / "terminal.reg"), terminal) << c.name;
    for (const auto& [id, marked] : Marks()) EXPECT_FALSE(marked) << c.name << ", row " << id;
  }
  fs::remove(lock);
  EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished) << "a lock file is made again";
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
}

// A lock file made by one user account does not stop the runs of another:
// it is made readable for all whatever the run's umask, and a run takes it
// without write access to it (as root, the other account is "nobody"; else
// the file is made read-only).
TEST_F(RegistrationImportTest, LockFileOfAnotherAccountIsTakenWithoutWriteAccess) {
  WriteDatabase(SampleRows());
  // umask 077 would strip group and other bits from a plain new file. The 0644 check shows the
  // lock's mode is set regardless.
  const mode_t umask_before = umask(077);
  ASSERT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  umask(umask_before);
  const fs::path lock = dir_ / "reg" / "brovik.lock";
  struct stat made;
  ASSERT_EQ(stat(lock.c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 07777, 0644u);

  constexpr uid_t kNobody = 65534;
  const bool as_root = geteuid() == 0;
  // As root, the child becomes nobody, so the folders are opened for it to reach the lock.
  // Otherwise the same user stays, and only a read-only lock denies write access.
  if (as_root) {
    fs::permissions(dir_.path(), fs::perms(0755));
    fs::permissions(dir_ / "reg", fs::perms(0755));
  } else {
    fs::permissions(lock, fs::perms(0444));
  }
  int taken[2];
  int go_on[2];
  ASSERT_EQ(pipe(taken), 0);
  ASSERT_EQ(pipe(go_on), 0);
  // Flushes stdio buffers so the child cannot write the parent's pending output a second time.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(taken[0]);
    close(go_on[1]);
    // Exit codes 2 and 3 mark setup failures, which the status check at the end reports.
    if (as_root && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(2);
    if (access(lock.c_str(), W_OK) == 0) _exit(3);  // the case would not be shown
    FolderLock held = FolderLock::TryTake(RegFolder());
    const char state = static_cast<char>(held.state());
    char byte = 0;
    // Sends the lock state, then blocks on go_on until the parent closes its write end, holding
    // the lock all the while.
    if (write(taken[1], &state, 1) == 1) (void)!read(go_on[0], &byte, 1);  // returns when the parent closes
    _exit(0);
  }
  close(taken[1]);
  close(go_on[0]);
  char state = -1;
  EXPECT_EQ(read(taken[0], &state, 1), 1);
  EXPECT_EQ(state, static_cast<char>(FolderLock::State::kHeld));
  EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFolderBusy) << "the other account holds it";
  // Closing go_on[1] ends the child's read so it exits. After waitpid, the next run must no longer
  // find the folder busy.
  close(go_on[1]);
  close(taken[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(RunImport(RegFolder()), RegistrationImport::Outcome::kFinished);
  EXPECT_TRUE(box_.boxes.empty());
}

}  // namespace
}  // namespace veltrano::brovik
