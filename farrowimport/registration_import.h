// The import run: open "ottla.reg" and "terminal.reg", read every row of the
// farrowing-registration database not yet imported, write its records and
// mark it, then close the files. Every row is checked and converted whole
// before its first record is written; a row that fails (bad data, a failed
// insert, a failed mark) is logged with "Exception: ", stays unmarked and is
// not tried again in the same run. A row whose insert fails leaves none of
// its records behind.
//
// Rows go a batch at a time: their records are inserted in one record-manager
// transaction, and only once that is on disk are the rows marked, in one
// database transaction. So nothing is marked that was not written; a failure
// between the two leaves written rows unmarked (imported again later), never
// marked rows unwritten.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "farrowimport/error_box.h"
#include "farrowimport/farrowing_database.h"
#include "farrowimport/file_slot_table.h"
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

class RegistrationImport {
 public:
  enum class Outcome {
    kFinished,                // the rows were imported (or logged as failed)
    kRegistrationFileFailed,  // a registration file could not be opened; nothing was read
    kDatabaseFailed,          // the database or its table could not be opened (error box shown)
  };

  // REQUIRES: the three outlive the import.
  RegistrationImport(TFileSlotTable& slots, ImportLog& log, ErrorBox& error_box);

  Outcome Run(const std::string& registration_directory, const std::filesystem::path& herdwise_ini);

  int64_t rows_imported() const { return rows_imported_; }
  int64_t rows_failed() const { return rows_failed_; }

 private:
  Status OpenDatabase(const std::filesystem::path& herdwise_ini, std::unique_ptr<FarrowingDatabase>* database);
  // A converted row whose records are in the open transaction.
  struct WrittenRow {
    int64_t id;
    std::string sow;
    std::vector<PendingRecord> records;
  };

  Status ImportRows(FarrowingDatabase& database);
  void ImportBatch(FarrowingDatabase& database, const std::vector<FarrowingRow>& rows);
  // Inserts the records; on failure returns the log message (else "").
  std::string InsertRecords(const std::vector<PendingRecord>& records);
  // After a failed insert: starts the transaction again with the rows that
  // were in it. Rows that cannot be written again are logged and dropped.
  void RestartTransaction(std::vector<WrittenRow>* written);
  void Fail(const std::string& sow, const std::string& message, bool name_the_row);

  TFileSlotTable& slots_;
  ImportLog& log_;
  ErrorBox& error_box_;
  int ottla_ = -1;
  int terminal_ = -1;
  int64_t rows_imported_ = 0;
  int64_t rows_failed_ = 0;
};

}  // namespace veltrano::brovik
