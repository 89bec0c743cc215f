// The import run: open "ottla.reg" and "terminal.reg", read every row of the
// farrowing-registration database not yet imported, write its records and
// mark it, then close the files. Every row is checked and converted whole
// before its first record is written; a row that fails (bad data, a failed
// insert, a mark that would change other than exactly its own row) is logged
// with "Exception: ", stays unmarked and is not tried again in the same run.
// A row whose insert fails leaves none of its records behind.
//
// Rows go a batch at a time and each row is imported exactly once, whatever
// point a crash or a refused write stops the run at: the batch's records go
// into one record-manager transaction and its marks into one database
// transaction, both held open while the journal of the batch (every record
// and how many records each file held before) is written; then the records
// are committed, then the marks, then the journal is removed. A run starts by
// finishing what a journal left behind (writing what one file is missing,
// marking the rows) or by forgetting a batch that reached neither file, and
// stops (journal kept) at a failure it cannot so settle. One run at a time
// works on a registration folder: it holds "brovik.lock" there from its
// start until the files are closed, and a second run that finds it locked
// adds a line to the log and ends, reading and writing nothing.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "farrowimport/batch_journal.h"
#include "farrowimport/error_box.h"
#include "farrowimport/farrowing_database.h"
#include "farrowimport/file_slot_table.h"
#include "farrowimport/folder_lock.h"
#include "farrowimport/import_log.h"

namespace veltrano::brovik {

inline constexpr char kOttlaFileName[] = "ottla.reg";
inline constexpr char kTerminalFileName[] = "terminal.reg";
inline constexpr char kHerdwiseIniName[] = "herdwise.ini";
inline constexpr char kSettingsSection[] = "Ottla";
inline constexpr char kDatabaseFileName[] = "database.mdb";
inline constexpr char kDefaultOdbcDriver[] = "SQLite3";
inline constexpr size_t kMaxDatabasePath = 79;
// The caption of the box that shows a failure of the database.
inline constexpr char kApplicationTitle[] = "Ottla Import";

// [Ottla] of "herdwise.ini": DatabasePath (the folder of "database.mdb") and
// OdbcDriver (the ODBC driver's name, SQLite3 when missing).
struct ImportSettings {
  std::string database_path;
  std::string odbc_driver = kDefaultOdbcDriver;
};
ImportSettings ReadImportSettings(const std::filesystem::path& herdwise_ini);

// The ODBC connection string of the settings: the driver, the database file
// (never created when missing) and a bounded wait for a locked file.
// Refuses a missing or over-long DatabasePath and values that would change
// the string's meaning.
Result<std::string> ConnectionString(const ImportSettings& settings);

// The start of a run, before anything else: tries the lock of the
// registration folder, and only then empties the log (an older one is
// overwritten), except when another run holds the lock: that run's log is
// kept and this one only adds its line saying so.
FolderLock StartRun(const std::string& registration_directory, ImportLog& log);

class RegistrationImport {
 public:
  enum class Outcome {
    kFinished,                // the rows were imported (or logged as failed)
    kRegistrationFileFailed,  // a registration file could not be opened; nothing was read
    kDatabaseFailed,          // the database could not be opened, or the import had to stop (error box shown)
    kFolderBusy,              // another run works on the registration folder; nothing was read or written
  };

  // Rows read from the database at a time: bounded memory, one short query
  // each, one transaction of each file.
  static constexpr size_t kRowsPerBatch = 256;

  // REQUIRES: the three outlive the import.
  RegistrationImport(TFileSlotTable& slots, ImportLog& log, ErrorBox& error_box,
                     size_t rows_per_batch = kRowsPerBatch);

  // `lock` is what StartRun gave for the same registration directory; it
  // is let go once the files are closed.
  Outcome Run(FolderLock lock, const std::string& registration_directory, const std::filesystem::path& herdwise_ini);

  int64_t rows_imported() const { return rows_imported_; }
  int64_t rows_failed() const { return rows_failed_; }

 private:
  Status OpenDatabase(const std::filesystem::path& herdwise_ini, std::unique_ptr<FarrowingDatabase>* database);
  // Settles the journal a stopped run left: completes or forgets its batch.
  Status FinishInterruptedBatch(FarrowingDatabase& database);
  // Whether the batch of `journal` reached `file`: all its records after
  // the ones the file held before, none of them, or neither (an error).
  enum class Reached { kAll, kNone };
  Result<Reached> BatchReached(const BatchJournal& journal, RegFile file);
  Status CountRecords();

  Status ImportRows(FarrowingDatabase& database);
  void LogRowsWithoutWholeId(FarrowingDatabase& database);
  Status ImportBatch(FarrowingDatabase& database, const std::vector<FarrowingRow>& rows);
  // Marks the rows in the open database transaction. A row whose mark would
  // change other than exactly one row (none: it was marked meanwhile, by
  // another run) is logged with `consequence` and dropped, and the marks of
  // the others are made again. With kDone, a row already marked counts as
  // marked: a batch being finished may have had its marks committed.
  enum class AlreadyMarked { kError, kDone };
  Status MarkRows(FarrowingDatabase& database, std::vector<BatchRow>* rows, const std::string& consequence,
                  AlreadyMarked already_marked);
  // Commits the journal's batch: records, then marks, then the journal.
  Status CommitBatch(FarrowingDatabase& database, const BatchJournal& journal);
  // Inserts the records; on failure returns the log message (else "").
  std::string InsertRecords(const std::vector<PendingRecord>& records);
  // After a failed insert: starts the transaction again with the rows that
  // were in it. Rows that cannot be written again are logged and dropped.
  void RestartTransaction(std::vector<BatchRow>* written);
  void Fail(const std::string& sow, const std::string& message, bool name_the_row);
  int SlotOf(RegFile file) const { return file == RegFile::kOttla ? ottla_ : terminal_; }

  TFileSlotTable& slots_;
  ImportLog& log_;
  ErrorBox& error_box_;
  size_t rows_per_batch_;
  int ottla_ = -1;
  int terminal_ = -1;
  std::filesystem::path journal_;
  // The records each file holds, kept up to date as batches are committed.
  BatchJournal counts_;
  int64_t rows_imported_ = 0;
  int64_t rows_failed_ = 0;
};

}  // namespace veltrano::brovik
