/*
 * Imports farrowing rows into the two registration files and keeps the files and the database's
 * marks consistent across crashes. Run takes the lock state from StartRun, opens both files, then
 * in order connects to the database, settles any journal a stopped run left, counts each file's
 * records, and imports rows batch by batch. Each batch inserts records in one file transaction and
 * marks rows in one database transaction, writes the journal, then commits records, then marks,
 * then removes the journal. counts_ carries each file's record count from batch to batch as the
 * next journal's starting point.
 */
#include "farrowimport/registration_import.h"

#include <array>
#include <limits>
#include <optional>

#include "farrowimport/reg_file_contents.h"

#include "platform/profile/profile.h"

namespace veltrano::brovik {
namespace {

// A value that would end or nest an attribute of the connection string.
bool BreaksConnectionString(const std::string& value) {
  // The driver value sits inside braces and the path ends at ';', so any of these characters or a
  // control character would change the attributes the string names.
  for (char c : value) {
    if (c == ';' || c == '{' || c == '}' || static_cast<unsigned char>(c) < ' ') return true;
  }
  return false;
}

}  // namespace

ImportSettings ReadImportSettings(const std::filesystem::path& herdwise_ini) {
  ImportSettings settings;
  settings.database_path = profile::ReadProfileValue(kSettingsSection, "DatabasePath", herdwise_ini).value_or("");
  const std::string driver = profile::ReadProfileValue(kSettingsSection, "OdbcDriver", herdwise_ini).value_or("");
  // An empty OdbcDriver entry keeps the default driver, the same as a missing one.
  if (!driver.empty()) settings.odbc_driver = driver;
  return settings;
}

Result<std::string> ConnectionString(const ImportSettings& settings) {
  if (settings.database_path.empty()) {
    return Status::InvalidArgument("DatabasePath is not set in [Ottla] of herdwise.ini");
  }
  if (settings.database_path.size() > kMaxDatabasePath) {
    return Status::InvalidArgument("DatabasePath is longer than " + std::to_string(kMaxDatabasePath) +
                                   " characters: " + settings.database_path);
  }
  if (BreaksConnectionString(settings.database_path) || BreaksConnectionString(settings.odbc_driver)) {
    return Status::InvalidArgument("DatabasePath and OdbcDriver may hold no ';', '{', '}' or control characters");
  }
  // With driver SQLite3 and path /srv/farm this gives
  // Driver={SQLite3};Database=/srv/farm/database.mdb;NoCreat=1;StepAPI=1;Timeout=10000;.
  return "Driver={" + settings.odbc_driver + "};Database=" + settings.database_path + "/" + kDatabaseFileName +
         ";NoCreat=1;StepAPI=1;Timeout=10000;";
}

RegistrationImport::RegistrationImport(TFileSlotTable& slots, ImportLog& log, ErrorBox& error_box,
                                       size_t rows_per_batch)
    : slots_(slots), log_(log), error_box_(error_box), rows_per_batch_(rows_per_batch) {}

FolderLock StartRun(const std::string& registration_directory, ImportLog& log) {
  // One run at a time in a registration folder: a second would read the
  // rows the first is importing and settle its journal as if it had died.
  FolderLock lock = FolderLock::TryTake(registration_directory);
  if (lock.state() == FolderLock::State::kTaken) {
    log.Line("Another import is running in the registration folder (" + lock.path() +
             " is locked); this run ends without importing");
  } else {
    // Every state but kTaken clears the log, a missing or refused folder included, so Run can log
    // why it stops.
    log.StartAnew();
  }
  return lock;
}

RegistrationImport::Outcome RegistrationImport::Run(FolderLock lock, const std::string& registration_directory,
                                                    const std::filesystem::path& herdwise_ini) {
  slots_.registration_directory = registration_directory;
  // The path is made by plain string concatenation, with no separator added between the two.
  journal_ = registration_directory + kJournalFileName;
  // Only kHeld goes on; every other state returns before any file is opened.
  switch (lock.state()) {
    case FolderLock::State::kHeld:
      break;
    case FolderLock::State::kTaken:
      return Outcome::kFolderBusy;
    case FolderLock::State::kNoFolder:
      // Nothing in it can be opened; the first file to open is the one named.
      log_.Line("Exception: " + lock.message());
      slots_.ShowCannotOpen(kOttlaFileName);
      return Outcome::kRegistrationFileFailed;
    case FolderLock::State::kRefused:
      log_.Line("Exception: " + lock.message());
      slots_.ShowCannotOpen(kFolderLockName);
      return Outcome::kRegistrationFileFailed;
  }
  ottla_ = slots_.OpenRegFile(kOttlaFileName);
  // The terminal file is tried only when ottla.reg opened; -1 marks a slot that was not opened.
  terminal_ = ottla_ < 0 ? -1 : slots_.OpenRegFile(kTerminalFileName);
  Outcome outcome = Outcome::kRegistrationFileFailed;
  Status failure;
  if (ottla_ >= 0 && terminal_ >= 0) {
    std::unique_ptr<FarrowingDatabase> database;
    // Each step runs only if every earlier one succeeded. The interrupted batch is finished before
    // CountRecords so the counts later journals start from include the records it wrote.
    failure = OpenDatabase(herdwise_ini, &database);
    if (failure.ok()) failure = FinishInterruptedBatch(*database);
    if (failure.ok()) failure = CountRecords();
    if (failure.ok()) failure = ImportRows(*database);
    outcome = failure.ok() ? Outcome::kFinished : Outcome::kDatabaseFailed;
    if (!failure.ok()) log_.Line("Exception: " + failure.message());
  }
  // A transaction a failure left open is dropped, so the files can close.
  slots_.BtrAbortTransaction();
  for (int slot : {ottla_, terminal_}) {
    if (slots_.IsOpen(slot)) slots_.BtrClose(slot);
  }
  lock.Release();  // the box may stay up long; another run may go on meanwhile
  // The box is shown only after the files are closed and the lock released.
  if (!failure.ok()) error_box_.Show(kApplicationTitle, failure.message());
  return outcome;
}

Status RegistrationImport::OpenDatabase(const std::filesystem::path& herdwise_ini,
                                        std::unique_ptr<FarrowingDatabase>* database) {
  const Result<std::string> connection_string = ConnectionString(ReadImportSettings(herdwise_ini));
  if (!connection_string.ok()) return connection_string.status();
  log_.Line("ConnectionString");
  log_.Line(*connection_string);
  auto connected = FarrowingDatabase::Connect(*connection_string);
  if (!connected.ok()) return connected.status();
  log_.Line("Connected");
  *database = std::move(connected).value();
  if (Status status = (*database)->OpenTable(); !status.ok()) return status;
  log_.Line("Table open");
  log_.Line("Dataset open");
  return Status::Ok();
}

Result<RegistrationImport::Reached> RegistrationImport::BatchReached(const BatchJournal& journal, RegFile file) {
  const std::vector<RecordBytes> records = journal.RecordsOf(file);
  const uint32_t before = file == RegFile::kOttla ? journal.ottla_before : journal.terminal_before;
  const Result<uint32_t> count = RecordCountOf(slots_, SlotOf(file));
  if (!count.ok()) return count.status();
  // Before 100 with 3 journal records: a count of 103 whose records 100 to 102 equal the journal's
  // gives kAll, a count of 100 gives kNone, anything else is corruption. A file with no records in
  // the batch and an unchanged count is kAll.
  if (*count == before + records.size()) {
    const Result<std::vector<RecordBytes>> tail = RecordsFrom(slots_, SlotOf(file), before);
    if (!tail.ok()) return tail.status();
    if (*tail == records) return Reached::kAll;
  }
  if (*count == before) return Reached::kNone;
  return Status::Corruption(std::string(file == RegFile::kOttla ? kOttlaFileName : kTerminalFileName) +
                            " holds other records than the interrupted import left in it; " + journal_.string() +
                            " is kept and no row is imported until it is settled");
}

Status RegistrationImport::FinishInterruptedBatch(FarrowingDatabase& database) {
  Result<std::optional<BatchJournal>> read = ReadJournal(journal_);
  if (!read.ok()) return Status::IoError(read.status().message() + " (" + journal_.string() + ")");
  // No journal: there is nothing to settle.
  if (!read->has_value()) return Status::Ok();
  BatchJournal& journal = **read;
  std::string reached_text;
  std::vector<RegFile> missing;
  for (RegFile file : {RegFile::kTerminal, RegFile::kOttla}) {
    const Result<Reached> reached = BatchReached(journal, file);
    if (!reached.ok()) return reached.status();
    const char* name = file == RegFile::kOttla ? kOttlaFileName : kTerminalFileName;
    const size_t count = journal.RecordsOf(file).size();
    reached_text += std::string(reached_text.empty() ? "" : ", ") + name + " " +
                    (*reached == Reached::kAll ? "held" : "lacked") + " its " + std::to_string(count) + " records";
    // Only a file that lacks all its records and should have some gets them written; a file that
    // held them, or had none to get, is left as it is.
    if (*reached == Reached::kNone && count > 0) missing.push_back(file);
  }
  const std::string rows = std::to_string(journal.rows.size()) + " rows";
  // Neither file took its records, and marks are committed only after the records, so the rows are
  // still unmarked and the journal is just removed.
  if (missing.size() == 2) {
    log_.Line("Interrupted batch of " + rows + ": nothing was written (" + reached_text + "); the rows stay unmarked");
    return RemoveJournal(journal_);
  }
  log_.Line("Interrupted batch of " + rows + ": " + reached_text + "; finishing it");
  if (!missing.empty()) {
    slots_.BtrBeginTransaction();
    std::string failure = slots_.last_status == recordmanager::kStatusOk
                              ? std::string()
                              : "no transaction (status " + std::to_string(slots_.last_status) + ")";
    for (RegFile file : missing) {
      // Rows go in journal order, and each row's records for this file in their own order; after
      // the first failure no further insert is tried.
      for (const BatchRow& row : journal.rows) {
        std::vector<PendingRecord> records;
        for (const PendingRecord& record : row.records) {
          if (record.file == file) records.push_back(record);
        }
        if (failure.empty()) failure = InsertRecords(records);
      }
    }
    if (failure.empty()) {
      slots_.BtrEndTransaction();
      if (slots_.last_status != recordmanager::kStatusOk) {
        failure = "writing the records failed with status " + std::to_string(slots_.last_status);
      }
    } else {
      slots_.BtrAbortTransaction();
    }
    if (!failure.empty()) {
      return Status::IoError("completing the interrupted batch: " + failure + "; " + journal_.string() +
                             " is kept and the next run completes it");
    }
  }
  // A copy, since MarkRows drops rows from the vector it is given.
  std::vector<BatchRow> marked = journal.rows;
  // Marks can have been committed only after both files took the records.
  const AlreadyMarked already_marked = missing.empty() ? AlreadyMarked::kDone : AlreadyMarked::kError;
  if (Status status = MarkRows(database, &marked, "its records were written; the row stays unmarked", already_marked);
      !status.ok()) {
    return status;
  }
  if (Status status = database.CommitMarks(); !status.ok()) {
    return Status::IoError("marking the rows of the interrupted batch: " + status.message() + "; " +
                           journal_.string() + " is kept and the next run marks them");
  }
  // The journal goes only after the marks are committed; until then a rerun finds it and completes
  // the marking.
  if (Status status = RemoveJournal(journal_); !status.ok()) return status;
  log_.Line("Interrupted batch finished: " + std::to_string(marked.size()) + " rows marked");
  rows_imported_ += static_cast<int64_t>(marked.size());
  return Status::Ok();
}

Status RegistrationImport::CountRecords() {
  for (RegFile file : {RegFile::kOttla, RegFile::kTerminal}) {
    const Result<uint32_t> count = RecordCountOf(slots_, SlotOf(file));
    if (!count.ok()) return count.status();
    // These counts are the starting counts of the first batch's journal.
    counts_.BeforeOf(file) = *count;
  }
  return Status::Ok();
}

void RegistrationImport::LogRowsWithoutWholeId(FarrowingDatabase& database) {
  const auto rows = database.RowsWithoutWholeId();
  // A failed query is logged and the import goes on without the check.
  if (!rows.ok()) {
    log_.Line("Exception: " + rows.status().message());
    return;
  }
  for (const FarrowingDatabase::RowWithoutWholeId& row : *rows) {
    log_.Line("Exception: row " + std::to_string(row.rowid) + ": ID '" + row.id +
              "' is not a whole number; the row is left alone");
    ++rows_failed_;
  }
}

Status RegistrationImport::ImportRows(FarrowingDatabase& database) {
  LogRowsWithoutWholeId(database);
  // The first batch starts at the lowest ID there can be: 0 and negative
  // IDs are rows like any other.
  int64_t from = std::numeric_limits<int64_t>::min();
  std::optional<int64_t> last;
  while (true) {
    const Result<std::vector<FarrowingRow>> rows = database.RowsFrom(from, rows_per_batch_);
    if (!rows.ok()) return rows.status();
    if (rows->empty()) return Status::Ok();
    // Each row once, in rising order of ID: a row found again (a second row
    // with the same ID, or one the database compares otherwise than it reads)
    // is left alone, and a batch that brings nothing new ends the loop.
    std::vector<FarrowingRow> batch;
    for (const FarrowingRow& row : *rows) {
      if (!last || row.id > *last) {
        batch.push_back(row);
        last = row.id;
      } else {
        log_.Line("Exception: sow " + row.Text(kSow) + ": row ID " + std::to_string(row.id) +
                  " was read again; the row is left alone");
        ++rows_failed_;
      }
    }
    if (batch.empty()) return Status::Ok();
    if (Status status = ImportBatch(database, batch); !status.ok()) return status;
    // Stops at the greatest ID, since *last + 1 would overflow int64_t.
    if (*last == std::numeric_limits<int64_t>::max()) return Status::Ok();
    from = *last + 1;
  }
}

// ImportBatch passes false because it has just logged the row's "Import" line.
void RegistrationImport::Fail(const std::string& sow, const std::string& message, bool name_the_row) {
  log_.Line("Exception: " + (name_the_row ? "sow " + sow + ": " : std::string()) + message);
  ++rows_failed_;
}

std::string RegistrationImport::InsertRecords(const std::vector<PendingRecord>& records) {
  // Stops at the first refused insert; records this call already inserted stay in the open
  // transaction, which is why callers restart or abort it.
  for (const PendingRecord& record : records) {
    const bool to_ottla = record.file == RegFile::kOttla;
    std::array<uint8_t, kKeyBufferLength> key{};
    slots_.data_length = static_cast<uint32_t>(record.bytes.size());
    slots_.BtrInsert(SlotOf(record.file), record.bytes.data(), key.data(), 0);
    if (slots_.last_status != recordmanager::kStatusOk) {
      return std::string("insert into ") + (to_ottla ? kOttlaFileName : kTerminalFileName) + " failed with status " +
             std::to_string(slots_.last_status);
    }
  }
  return {};
}

void RegistrationImport::RestartTransaction(std::vector<BatchRow>* written) {
  // The abort also undoes the failed row's partial inserts, which share the transaction with the
  // rows before it; those rows are then written again.
  slots_.BtrAbortTransaction();
  slots_.BtrBeginTransaction();
  for (const BatchRow& row : *written) {
    if (std::string failure = InsertRecords(row.records); !failure.empty()) {
      // The file refuses what it took a moment ago: give up on these rows.
      slots_.BtrAbortTransaction();
      for (const BatchRow& dropped : *written) Fail(dropped.sow, failure + "; the row stays unmarked", true);
      written->clear();
      // A fresh transaction, so the rest of the batch can still be written.
      slots_.BtrBeginTransaction();
      return;
    }
  }
}

Status RegistrationImport::MarkRows(FarrowingDatabase& database, std::vector<BatchRow>* rows,
                                    const std::string& consequence, AlreadyMarked already_marked) {
  // The index goes back to 0 after a drop because the rollback undid the earlier rows' marks too:
  // with rows A, B, C and C changing 0 rows, C is dropped and A and B are marked again.
  for (size_t i = 0; i < rows->size();) {
    const BatchRow& row = (*rows)[i];
    const Result<int64_t> changed = database.MarkImported(row.id);
    if (!changed.ok()) {
      // A failing mark undoes the whole mark transaction; the error stops the run.
      database.RollbackMarks();
      return changed.status();
    }
    if (*changed == 1 || (*changed == 0 && already_marked == AlreadyMarked::kDone)) {
      ++i;
      continue;
    }
    // Roll back what this mark changed with the others, and mark them again.
    database.RollbackMarks();
    const std::string id = std::to_string(row.id);
    Fail(row.sow,
         (*changed == 0 ? "row ID " + id + " was marked as imported meanwhile, or is gone; "
                        : "marking row ID " + id + " as imported would change " + std::to_string(*changed) +
                              " rows; ") +
             consequence,
         true);
    rows->erase(rows->begin() + static_cast<std::ptrdiff_t>(i));
    i = 0;
  }
  return Status::Ok();
}

Status RegistrationImport::ImportBatch(FarrowingDatabase& database, const std::vector<FarrowingRow>& rows) {
  slots_.BtrBeginTransaction();
  // Without a transaction nothing of the batch is written; each row is logged as failed and the
  // run goes on to the next batch.
  if (slots_.last_status != recordmanager::kStatusOk) {
    for (const FarrowingRow& row : rows) {
      log_.Line("Import " + row.Text(kSow));
      Fail(row.Text(kSow), "no transaction (status " + std::to_string(slots_.last_status) + ")", false);
    }
    return Status::Ok();
  }
  // The journal starts from counts_, the record count of each file before this batch.
  BatchJournal journal = counts_;
  for (const FarrowingRow& row : rows) {
    const std::string& sow = row.Text(kSow);
    log_.Line("Import " + sow);
    Result<std::vector<PendingRecord>> records = ConvertRow(row);
    if (!records.ok()) {
      Fail(sow, records.status().message(), false);
      continue;
    }
    if (std::string failure = InsertRecords(*records); !failure.empty()) {
      Fail(sow, failure + "; nothing of the row was written", false);
      // Aborts and rewrites the earlier rows so the failed row leaves none of its records in the
      // file.
      RestartTransaction(&journal.rows);
      continue;
    }
    journal.rows.push_back({row.id, sow, std::move(records).value()});
  }
  const size_t inserted = journal.rows.size();
  Status status = MarkRows(database, &journal.rows, "nothing of the row is written", AlreadyMarked::kError);
  // Rows MarkRows dropped have records in the open file transaction; restarting it rewrites only
  // the rows still kept.
  if (status.ok() && journal.rows.size() != inserted) RestartTransaction(&journal.rows);
  // Nothing to commit, or a failed mark: both transactions are undone, and a mark failure stops
  // the run.
  if (!status.ok() || journal.rows.empty()) {
    slots_.BtrAbortTransaction();
    database.RollbackMarks();
    return status;
  }
  return CommitBatch(database, journal);
}

Status RegistrationImport::CommitBatch(FarrowingDatabase& database, const BatchJournal& journal) {
  // The journal is written while both transactions are still open, so whatever step a crash stops
  // at, the next run can tell what reached the files.
  if (Status status = WriteJournal(journal_, journal); !status.ok()) {
    slots_.BtrAbortTransaction();
    database.RollbackMarks();
    for (const BatchRow& row : journal.rows) Fail(row.sow, "nothing of the row was written; it stays unmarked", true);
    return Status::IoError("the import stops: " + status.message());
  }
  slots_.BtrEndTransaction();
  if (const int16_t end_status = slots_.last_status; end_status != recordmanager::kStatusOk) {
    database.RollbackMarks();
    // A failed commit may still have reached a file (its log written, the
    // flush refused): only a fresh open tells, so the next run settles it.
    return Status::IoError("the import stops: writing the records of " + std::to_string(journal.rows.size()) +
                           " rows failed with status " + std::to_string(end_status) +
                           "; the next run finds out what reached the files and finishes or forgets the batch");
  }
  // Records are committed but marks are not: the journal stays, and the next run finds every
  // record present and marks the rows with kDone.
  if (Status status = database.CommitMarks(); !status.ok()) {
    for (const BatchRow& row : journal.rows) {
      Fail(row.sow, "its records were written; the row is marked by the next run", true);
    }
    return Status::IoError("the import stops: marking the rows failed: " + status.message());
  }
  for (RegFile file : {RegFile::kOttla, RegFile::kTerminal}) {
    // Advances the counts so the next batch's journal starts after these records.
    counts_.BeforeOf(file) += static_cast<uint32_t>(journal.RecordsOf(file).size());
  }
  rows_imported_ += static_cast<int64_t>(journal.rows.size());
  // The batch is already complete; a journal left behind only makes the next run check it again
  // and mark its rows again.
  if (Status status = RemoveJournal(journal_); !status.ok()) {
    return Status::IoError("the import stops: " + status.message() + "; the next run finishes the batch");
  }
  return Status::Ok();
}

}  // namespace veltrano::brovik
