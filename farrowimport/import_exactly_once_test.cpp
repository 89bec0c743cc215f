// The import under faults: a crash (the process ended at once) or a full
// disk at each write and sync that SQLite makes to the registration files or
// the database, in turn; then a run without faults. Every good row ends up
// imported exactly once and marked, and a faulted run never marks a row
// whose records are not written. The sweeps start with no registration
// file, so the files' creation from their templates is faulted too (a full
// disk there once left a file that could never be opened again). And a
// second run started while the first is stopped at each of those writes.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "farrowimport/fault_injecting_vfs.h"
#include "farrowimport/testing/registration_import_fixture.h"
#include "testing/farrowingdb/run_brovik.h"

namespace veltrano::brovik {
namespace {

using testing::Fault;

// Two batches, so a fault can also strike after a whole batch was committed.
constexpr size_t kRowCount = 3;
constexpr size_t kRowsPerBatch = 2;

class ImportExactlyOnceTest : public RegistrationImportTest {
 protected:
  ImportExactlyOnceTest() : rows_(farrowingdb::GenerateRows(kRowCount, 7)) {
    // The runs without a fault skip the syncs too.
    testing::InjectFault(Fault::kNone, 0);
  }

  void FreshStart() {
    fs::remove_all(dir_ / "reg");
    fs::create_directories(dir_ / "reg");
    WriteDatabase(rows_);
  }

  // Runs the import in a child process with `fault` at write `at`; true
  // when the child reached that write.
  bool RunWithFault(Fault fault, int64_t at) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      testing::InjectFault(fault, at);
      RunImport(RegFolder(), kRowsPerBatch);
      _exit(testing::WritesSeen() >= at ? testing::kCrashExitCode : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the child ended on signal " << WTERMSIG(status) << " at write " << at;
    return WIFEXITED(status) && WEXITSTATUS(status) == testing::kCrashExitCode;
  }

  // Runs the import in a child process that stops before write `at` until
  // `while_stopped` has run; false when the child ended without reaching it.
  bool RunStoppedAt(int64_t at, const std::function<void()>& while_stopped) {
    int stopped[2];
    int go_on[2];
    if (pipe(stopped) != 0 || pipe(go_on) != 0) {
      ADD_FAILURE() << "no pipe";
      return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      close(stopped[0]);
      close(go_on[1]);
      testing::InjectFault(Fault::kPause, at, [&] {
        char byte = 's';
        if (write(stopped[1], &byte, 1) == 1) (void)!read(go_on[0], &byte, 1);  // returns when the parent closes
      });
      RunImport(RegFolder(), kRowsPerBatch);
      _exit(HasFailure() ? 1 : 0);
    }
    close(stopped[1]);
    close(go_on[0]);
    char byte = 0;
    const bool reached = read(stopped[0], &byte, 1) == 1;
    if (reached) while_stopped();
    close(go_on[1]);
    close(stopped[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first run failed, write " << at;
    return reached;
  }

  // Runs the program itself, as Herdwise starts it, in the folder of the
  // first run, so both write the same brovik.log.
  void RunProgram() {
    const auto run = farrowingdb::RunBrovik(BROVIK_PROGRAM, dir_.path(), dir_.path(), RegFolder());
    EXPECT_TRUE(run.ok() && run->outcome == process::Outcome::kExited && run->exit_code == 0);
  }

  // Every file below `folder` with its bytes.
  static std::map<fs::path, std::string> FilesBelow(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_regular_file()) files[entry.path()] = testsupport::ReadFileBytes(entry.path());
    }
    return files;
  }

  // A crash may come before the file is made.
  Records RecordsIfAny(const char* name) { return fs::exists(dir_ / "reg" / name) ? ReadRecords(name) : Records(); }

  // The files hold the records of the first rows, each once, and every
  // marked row is among them.
  void ExpectNothingMarkedUnwrittenAndNothingTwice(int64_t at) {
    std::vector<FarrowingRow> marked;
    for (const auto& [id, is_marked] : MarksByRowid()) {
      if (is_marked) marked.push_back(rows_[static_cast<size_t>(id - 1)]);
    }
    const auto [marked_ottla, marked_terminal] = ExpectedRecords(marked);
    const auto [all_ottla, all_terminal] = ExpectedRecords(rows_);
    const auto starts = [](const Records& whole, const Records& part) {
      return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
    };
    const Records ottla = RecordsIfAny("ottla.reg");
    const Records terminal = RecordsIfAny("terminal.reg");
    EXPECT_TRUE(starts(all_ottla, ottla) && starts(all_terminal, terminal))
        << "a record is written twice or out of order, write " << at;
    EXPECT_TRUE(starts(ottla, marked_ottla) && starts(terminal, marked_terminal))
        << "a marked row lacks its records, write " << at;
  }

  void ExpectEveryRowImportedOnce(int64_t at) {
    const auto [ottla, terminal] = ExpectedRecords(rows_);
    EXPECT_EQ(ReadRecords("ottla.reg"), ottla) << "write " << at;
    EXPECT_EQ(ReadRecords("terminal.reg"), terminal) << "write " << at;
    for (const auto& [id, marked] : MarksByRowid()) EXPECT_TRUE(marked) << "row " << id << ", write " << at;
    EXPECT_FALSE(fs::exists(dir_ / "reg" / kJournalFileName)) << "write " << at;
  }

  // Faults each write in turn until a run no longer reaches it.
  void SweepEveryWrite(Fault fault) {
    int64_t at = 1;
    for (; !HasFailure(); ++at) {
      FreshStart();
      const bool struck = RunWithFault(fault, at);
      ExpectNothingMarkedUnwrittenAndNothingTwice(at);
      ASSERT_EQ(RunImport(RegFolder(), kRowsPerBatch), RegistrationImport::Outcome::kFinished) << "write " << at;
      ExpectEveryRowImportedOnce(at);
      if (!struck) break;
    }
    EXPECT_GT(at, 20) << "the faults reached the import's writes";
  }

  std::vector<FarrowingRow> rows_;
};

TEST_F(ImportExactlyOnceTest, ACrashAtAnyWriteLeavesEveryRowImportedOnceAfterTheNextRun) {
  SweepEveryWrite(Fault::kCrash);
}

TEST_F(ImportExactlyOnceTest, AFullDiskAtAnyWriteLeavesEveryRowImportedOnceAfterTheNextRun) {
  SweepEveryWrite(Fault::kDiskFull);
}

// A second run started while the first is stopped at any of its writes (the
// files' creation, the commits of the records and of the marks) adds to the
// log that the folder is taken and ends: it reads and writes nothing, settles
// no journal, and the first run goes on to import every row once, with its
// whole log kept around the second run's line.
TEST_F(ImportExactlyOnceTest, ASecondRunWhileTheFirstIsAtAnyWriteEndsWritingNothing) {
  const std::string taken = "Another import is running in the registration folder (" + RegFolder() +
                            "brovik.lock is locked); this run ends without importing";
  FreshStart();
  ASSERT_EQ(RunImport(RegFolder(), kRowsPerBatch), RegistrationImport::Outcome::kFinished);
  const std::vector<std::string> alone = LogLines();
  ASSERT_FALSE(alone.empty());
  int64_t at = 1;
  for (; !HasFailure(); ++at) {
    FreshStart();
    const bool stopped = RunStoppedAt(at, [&] {
      const std::map<fs::path, std::string> before = FilesBelow(dir_.path() / "reg");
      const std::map<fs::path, std::string> database_before = FilesBelow(dir_.path() / "db");
      RunProgram();
      EXPECT_TRUE(FilesBelow(dir_.path() / "reg") == before) << "the second run changed the files, write " << at;
      EXPECT_TRUE(FilesBelow(dir_.path() / "db") == database_before) << "the second run changed the database, write "
                                                                      << at;
    });
    ExpectEveryRowImportedOnce(at);
    if (!stopped) break;
    std::vector<std::string> log = LogLines();
    const auto line = std::find(log.begin(), log.end(), taken);
    ASSERT_NE(line, log.end()) << "the second run's line is missing, write " << at;
    log.erase(line);
    EXPECT_EQ(log, alone) << "the first run's log is not whole, write " << at;
  }
  EXPECT_GT(at, 20) << "the pauses reached the import's writes";
}

// The journal of the last batch, as a run leaves it when it ends after the
// marks were committed and before the journal was removed.
BatchJournal JournalOfLastRow(const std::vector<FarrowingRow>& rows, const Records& ottla, const Records& terminal) {
  BatchJournal journal;
  journal.rows.push_back({rows.back().id, rows.back().Text(kSow), *ConvertRow(rows.back())});
  journal.ottla_before = static_cast<uint32_t>(ottla.size() - journal.RecordsOf(RegFile::kOttla).size());
  journal.terminal_before = static_cast<uint32_t>(terminal.size() - journal.RecordsOf(RegFile::kTerminal).size());
  return journal;
}

TEST_F(ImportExactlyOnceTest, AJournalOfABatchAlreadyMarkedIsSettledWithoutWritingAgain) {
  FreshStart();
  ASSERT_EQ(RunImport(RegFolder(), kRowsPerBatch), RegistrationImport::Outcome::kFinished);
  const BatchJournal journal = JournalOfLastRow(rows_, ReadRecords("ottla.reg"), ReadRecords("terminal.reg"));
  ASSERT_TRUE(WriteJournal(dir_ / "reg" / kJournalFileName, journal).ok());

  ASSERT_EQ(RunImport(RegFolder(), kRowsPerBatch), RegistrationImport::Outcome::kFinished)
      << (box_.boxes.empty() ? "" : box_.boxes[0]);
  ExpectEveryRowImportedOnce(0);
  const std::vector<std::string> log = LogLines();
  const std::string settled = "Interrupted batch of 1 rows: terminal.reg held its " +
                              std::to_string(journal.RecordsOf(RegFile::kTerminal).size()) +
                              " records, ottla.reg held its " +
                              std::to_string(journal.RecordsOf(RegFile::kOttla).size()) + " records; finishing it";
  EXPECT_EQ(std::count(log.begin(), log.end(), settled), 1);
  EXPECT_EQ(std::count(log.begin(), log.end(), "Interrupted batch finished: 1 rows marked"), 1);
}

TEST_F(ImportExactlyOnceTest, AJournalThatTheFilesNoLongerMatchStopsTheImportAndIsKept) {
  FreshStart();
  ASSERT_EQ(RunImport(RegFolder(), kRowsPerBatch), RegistrationImport::Outcome::kFinished);
  BatchJournal journal = JournalOfLastRow(rows_, ReadRecords("ottla.reg"), ReadRecords("terminal.reg"));
  journal.ottla_before -= 1;  // the file lost a record since
  ASSERT_TRUE(WriteJournal(dir_ / "reg" / kJournalFileName, journal).ok());
  WriteDatabase(rows_);  // every row unmarked again

  EXPECT_EQ(RunImport(RegFolder(), kRowsPerBatch), RegistrationImport::Outcome::kDatabaseFailed);
  ASSERT_EQ(box_.boxes.size(), 1u);
  EXPECT_NE(box_.boxes[0].find("ottla.reg holds other records than the interrupted import left in it"),
            std::string::npos)
      << box_.boxes[0];
  EXPECT_TRUE(fs::exists(dir_ / "reg" / kJournalFileName));
  for (const auto& [id, marked] : MarksByRowid()) EXPECT_FALSE(marked) << "no row is read, row " << id;
}

}  // namespace
}  // namespace veltrano::brovik
