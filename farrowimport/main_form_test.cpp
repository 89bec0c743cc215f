/*
 * Tests the import window and the program that runs it. The fixture fills a temporary folder with
 * the registration templates, a database of three sample rows, herdwise.ini and an empty reg/
 * folder. Setup takes the folder lock through StartRun before the form exists, as the form
 * requires. The window tests show a TMainForm and wait for its outcome, its closing and the
 * database marks. The program tests start the built program through RunBrovik and check the marks,
 * the registration files and brovik.log, including how the log is kept when the lock is already
 * taken.
 */
#include "farrowimport/main_form.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "testing/farrowingdb/farrowing_db.h"
#include "testing/farrowingdb/run_brovik.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::brovik {
namespace {

namespace fs = std::filesystem;

// Qt allows one QApplication per process, and every fixture constructor calls App(), so it is made
// once as a static; argc and argv are static because QApplication must be able to reach them for
// its whole lifetime.
QApplication& App() {
  static int argc = 1;
  static char name[] = "brovik_window_test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

// A folder with REG_FIL/, db/database.mdb (three sample rows), herdwise.ini
// and reg/.
class MainFormTest : public ::testing::Test {
 protected:
  MainFormTest() {
    App();
    EXPECT_TRUE(farrowingdb::WriteRegistrationTemplates(dir_ / "REG_FIL").ok());
    fs::create_directories(dir_ / "db");
    fs::create_directories(dir_ / "reg");
    EXPECT_TRUE(farrowingdb::WriteFarrowingDatabase(dir_ / "db" / "database.mdb", farrowingdb::GenerateRows(3, 7)).ok());
    EXPECT_TRUE(farrowingdb::WriteHerdwiseIni(dir_.path(), (dir_ / "db").string()).ok());
  }

  MainFormSetup Setup(ImportLog& log) {
    MainFormSetup setup;
    // The directory is a plain prefix of the file names, so the trailing slash is needed: without
    // it the lock would be "regbrovik.lock" beside the folder.
    setup.registration_directory = (dir_ / "reg").string() + "/";
    setup.herdwise_ini = dir_ / "herdwise.ini";
    setup.record_manager = &record_manager_;
    setup.log = &log;
    setup.error_box = &box_;
    setup.lock = StartRun(setup.registration_directory, log);
    return setup;
  }

  // Runs the program itself on reg/, in the folder, as Herdwise starts it.
  void RunProgram() {
    const auto run = farrowingdb::RunBrovik(BROVIK_PROGRAM, dir_.path(), dir_.path(), (dir_ / "reg").string() + "/");
    ASSERT_TRUE(run.ok());
    EXPECT_EQ(run->outcome, process::Outcome::kExited);
    EXPECT_EQ(run->exit_code, 0);
  }

  testsupport::TempDir dir_;
  recordmanager::RecordManager record_manager_;
  farrowingdb::RecordingErrorBox box_;
};

TEST_F(MainFormTest, SmallFixedWindowRunsTheImportWhenShownAndClosesItself) {
  farrowingdb::ScopedCurrentPath cwd(dir_.path());
  ImportLog log(dir_ / "brovik.log");
  TMainForm form(Setup(log));
  EXPECT_EQ(form.windowTitle(), "Ottla Importer");
  EXPECT_EQ(form.size(), QSize(137, 103));
  // setFixedSize leaves equal minimum and maximum sizes, which is what a fixed border amounts to.
  EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "fixed border";
  EXPECT_TRUE(form.children().empty()) << "no controls";
  EXPECT_FALSE(form.outcome());

  form.show();
  // The form hides itself through close() once the import finishes; the wait allows up to 20
  // seconds.
  QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 20000);
  ASSERT_TRUE(form.outcome());
  EXPECT_EQ(*form.outcome(), RegistrationImport::Outcome::kFinished);
  EXPECT_TRUE(box_.boxes.empty());
  const auto marks = farrowingdb::ReadImportedMarks(dir_ / "db" / "database.mdb");
  ASSERT_TRUE(marks.ok());
  for (const auto& [id, marked] : *marks) EXPECT_TRUE(marked) << id;
  EXPECT_EQ(farrowingdb::ReadRecords(dir_ / "reg" / "terminal.reg")->empty(), false);
}

TEST_F(MainFormTest, DatabaseFailureLeavesTheWindowOpenBehindItsBox) {
  farrowingdb::ScopedCurrentPath cwd(dir_.path());
  // Points herdwise.ini at a folder that does not exist, so connecting fails and the outcome is
  // kDatabaseFailed, which keeps the window open.
  ASSERT_TRUE(farrowingdb::WriteHerdwiseIni(dir_.path(), (dir_ / "elsewhere").string()).ok());
  ImportLog log(dir_ / "brovik.log");
  TMainForm form(Setup(log));
  form.show();
  QTRY_VERIFY_WITH_TIMEOUT(form.outcome().has_value(), 20000);
  EXPECT_EQ(*form.outcome(), RegistrationImport::Outcome::kDatabaseFailed);
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(box_.boxes.size(), 1u);
  // rfind at position 0 checks that the recorded box starts with the caption, a bar and the
  // connection message.
  EXPECT_EQ(box_.boxes[0].rfind("Ottla Import|cannot connect to the database", 0), 0u) << box_.boxes[0];
  // After the failure no file slot may be left open.
  for (int slot = 0; slot < TFileSlotTable::kSlotCount; ++slot) EXPECT_FALSE(form.file_slots().IsOpen(slot));
  form.close();
}

TEST_F(MainFormTest, ProgramImportsAsABatchAndEndsWithZero) {
  // The older log must be gone after the run: the log then has to start with "ConnectionString".
  testsupport::WriteFileBytes(dir_ / "brovik.log", "an older log\n");
  RunProgram();
  const std::string log = testsupport::ReadFileBytes(dir_ / "brovik.log");
  EXPECT_EQ(log.rfind("ConnectionString\n", 0), 0u) << log;
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
  const auto marks = farrowingdb::ReadImportedMarks(dir_ / "db" / "database.mdb");
  ASSERT_TRUE(marks.ok());
  EXPECT_EQ(marks->size(), 3u);
  for (const auto& [id, marked] : *marks) EXPECT_TRUE(marked) << id;
  EXPECT_EQ(farrowingdb::ReadRecords(dir_ / "reg" / "ottla.reg")->empty(), false);
}

// Rows whose ID is 0 or negative are rows like any other: imported in the
// order of their IDs and marked.
TEST_F(MainFormTest, ProgramImportsRowsWithIdZeroAndNegativeIds) {
  std::vector<FarrowingRow> rows = farrowingdb::GenerateRows(8, 11);
  // With IDs 0 and -3 the expected order is rows[7] (-3), rows[6] (0), then rows[0] to rows[5]
  // with IDs 1 to 6, as the map below lists.
  rows[6].id = 0;
  rows[7].id = -3;
  ASSERT_TRUE(farrowingdb::WriteFarrowingDatabase(dir_ / "db" / "database.mdb", rows).ok());
  RunProgram();

  const auto marks = farrowingdb::ReadImportedMarks(dir_ / "db" / "database.mdb");
  ASSERT_TRUE(marks.ok());
  const std::map<int64_t, bool> all_marked = {{-3, true}, {0, true}, {1, true}, {2, true},
                                              {3, true},  {4, true}, {5, true}, {6, true}};
  EXPECT_EQ(*marks, all_marked);
  std::vector<std::vector<uint8_t>> ottla, terminal;
  // The expected files are built in ID order, each row's converted records going to ottla or
  // terminal by their target file.
  for (const FarrowingRow& row : {rows[7], rows[6], rows[0], rows[1], rows[2], rows[3], rows[4], rows[5]}) {
    const auto records = ConvertRow(row);
    ASSERT_TRUE(records.ok());
    for (const PendingRecord& record : *records) {
      (record.file == RegFile::kOttla ? ottla : terminal).push_back(record.bytes);
    }
  }
  EXPECT_EQ(*farrowingdb::ReadRecords(dir_ / "reg" / "ottla.reg"), ottla);
  EXPECT_EQ(*farrowingdb::ReadRecords(dir_ / "reg" / "terminal.reg"), terminal);
  const std::string log = testsupport::ReadFileBytes(dir_ / "brovik.log");
  EXPECT_EQ(log.find("Exception"), std::string::npos) << log;
}

// The log at the start of the program, before its window is needed: a run
// that takes the folder's lock empties it even when it then finds no
// display and ends at once; a run that finds the lock taken keeps the
// working run's log and only adds its line, display or not.
TEST_F(MainFormTest, ProgramEmptiesTheLogOnceItHoldsTheLockEvenWithoutADisplay) {
  struct Case {
    const char* name;
    bool lock_taken;
    farrowingdb::Display display;
  };
  // With the lock free and no display the application aborts before its window exists, yet the log
  // must already be empty; with the lock taken the program ends with 0 whether or not there is a
  // display.
  const Case cases[] = {
      {"no display", false, farrowingdb::Display::kNone},
      {"lock taken, no display", true, farrowingdb::Display::kNone},
      {"lock taken", true, farrowingdb::Display::kOffscreen},
  };
  const std::string reg = (dir_ / "reg").string() + "/";
  const std::string working_log = "ConnectionString\nthe working run's line\n";
  for (const Case& c : cases) {
    testsupport::WriteFileBytes(dir_ / "brovik.log", working_log);
    std::optional<FolderLock> other_run;
    if (c.lock_taken) {
      // The test process itself holds the lock; other_run is declared inside the loop, so its lock
      // is let go at the end of each case.
      other_run = FolderLock::TryTake(reg);
      ASSERT_EQ(other_run->state(), FolderLock::State::kHeld);
    }
    const auto run = farrowingdb::RunBrovik(BROVIK_PROGRAM, dir_.path(), dir_.path(), reg, c.display);
    ASSERT_TRUE(run.ok()) << c.name;
    const std::string log = testsupport::ReadFileBytes(dir_ / "brovik.log");
    if (c.lock_taken) {
      EXPECT_TRUE(run->outcome == process::Outcome::kExited && run->exit_code == 0) << c.name;
      EXPECT_EQ(log, working_log + "Another import is running in the registration folder (" + reg +
                         "brovik.lock is locked); this run ends without importing\n")
          << c.name;
    } else {
      // For a signalled run exit_code carries the signal number, here SIGABRT.
      EXPECT_TRUE(run->outcome == process::Outcome::kSignalled && run->exit_code == SIGABRT)
          << c.name << ": the application cannot start";
      EXPECT_EQ(log, "") << c.name;
    }
    // In no case does the program import: ottla.reg is never made and no row is marked.
    EXPECT_FALSE(fs::exists(dir_ / "reg" / "ottla.reg")) << c.name;
    const auto marks = farrowingdb::ReadImportedMarks(dir_ / "db" / "database.mdb");
    ASSERT_TRUE(marks.ok());
    for (const auto& [id, marked] : *marks) EXPECT_FALSE(marked) << c.name << ", row " << id;
  }
}

}  // namespace
}  // namespace veltrano::brovik
