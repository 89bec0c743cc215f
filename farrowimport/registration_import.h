// The import run: open "ottla.reg" and "terminal.reg", read every row of the
// farrowing-registration database not yet imported, write its records and
// mark it, then close the files. Every row is checked and converted whole
// before its first record is written; a row that fails (bad data, a failed
// insert, a failed mark) is logged with "Exception: ", stays unmarked and is
// not tried again in the same run. A row is marked only when all its records
// were written.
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
  Status ImportRows(FarrowingDatabase& database, int ottla, int terminal);
  void ImportRow(FarrowingDatabase& database, const FarrowingRow& row, int ottla, int terminal);

  TFileSlotTable& slots_;
  ImportLog& log_;
  ErrorBox& error_box_;
  int64_t rows_imported_ = 0;
  int64_t rows_failed_ = 0;
};

}  // namespace veltrano::brovik
