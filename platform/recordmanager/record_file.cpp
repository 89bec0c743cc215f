/*
 * Stores each record-manager file as an SQLite database. Create builds an empty database under a
 * temporary name beside the target and renames it into place. Open checks the application id and
 * the stored specification before wrapping the connection in a RecordFile. The records table has
 * one BLOB column per key, and Insert fills those columns from the specification's key values, so
 * the unique indexes that Schema creates are what enforce keys without duplicates. Statements are
 * prepared once and reused through Prepare, and Begin, Commit and Rollback keep in_transaction_ in
 * step with the connection's transaction.
 */
#include "platform/recordmanager/record_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "platform/recordmanager/record_manager.h"

namespace veltrano::recordmanager {
namespace {

// "VRMF": marks an SQLite database as a record-manager file.
constexpr int kApplicationId = 0x56524D46;
// Written as the database's user_version when a file is created.
constexpr int kSchemaVersion = 1;
// How long a connection retries a locked database before SQLite reports busy, which StatusOf turns
// into file locked.
constexpr int kBusyTimeoutMs = 5000;

// The tables of a file with `spec`: its specification, and its records with
// one indexed column per key (a unique index for a key without duplicates).
std::string Schema(const FileSpec& spec) {
  // Key i becomes column k<i>, so a spec with two keys gives records(id, data, k0, k1) and the
  // indexes records_k0 and records_k1. When no id is given, SQLite assigns the INTEGER PRIMARY KEY
  // one above the largest id in the table.
  std::string records = "CREATE TABLE records(id INTEGER PRIMARY KEY, data BLOB NOT NULL";
  std::string indexes;
  for (size_t key = 0; key < spec.keys.size(); ++key) {
    const std::string column = "k" + std::to_string(key);
    records += ", " + column + " BLOB NOT NULL";
    indexes += std::string("CREATE ") + (spec.AllowsDuplicates(key) ? "" : "UNIQUE ") + "INDEX records_" + column +
               " ON records(" + column + ");";
  }
  // file_spec is created in the same script so that WriteEmptyFile can insert the encoded
  // specification in the same transaction.
  return "CREATE TABLE file_spec(bytes BLOB NOT NULL);" + records + ");" + indexes;
}

// The column order matches the bind indexes that Insert uses: data is parameter 1 and key i is
// parameter i + 2.
std::string InsertStatement(const FileSpec& spec) {
  std::string columns = "data";
  std::string values = "?";
  for (size_t key = 0; key < spec.keys.size(); ++key) {
    columns += ", k" + std::to_string(key);
    values += ", ?";
  }
  return "INSERT INTO records(" + columns + ") VALUES(" + values + ")";
}

// The unique-index violation is matched on its full extended code before masking. Masking to the
// low byte turns any other extended code into its primary code: SQLITE_BUSY_SNAPSHOT becomes
// SQLITE_BUSY and so file locked, while other constraint failures fall to I/O error.
int16_t StatusOf(int sqlite_code) {
  if (sqlite_code == SQLITE_CONSTRAINT_UNIQUE) return kStatusDuplicateKey;
  switch (sqlite_code & 0xFF) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW:
      return kStatusOk;
    case SQLITE_FULL:
      return kStatusDiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kStatusFileLocked;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kStatusAccessDenied;
    case SQLITE_NOTADB:
      return kStatusNotARecordFile;
    default:
      return kStatusIoError;
  }
}

// Closes a connection whose owner has not taken it.
struct DbCloser {
  sqlite3* db = nullptr;
  // Guards every early return in WriteEmptyFile and Open, so the handle that sqlite3_open_v2
  // filled in is closed even when opening failed. Release hands the handle to an owner and disarms
  // this.
  ~DbCloser() {
    if (db != nullptr) sqlite3_close_v2(db);
  }
  sqlite3* Release() {
    sqlite3* taken = db;
    db = nullptr;
    return taken;
  }
};

// Reads the first column of the first row as an int. On a row it stores the value and returns
// SQLITE_OK; otherwise it returns the prepare or step code (SQLITE_DONE when no row came back) and
// leaves *value untouched.
int IntQuery(sqlite3* db, const char* sql, int* value) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) {
      *value = sqlite3_column_int(statement, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return rc;
}

// A missing table, an empty table or bytes that DecodeFileSpec rejects all report not a record
// file. Only the first row of file_spec is read.
int16_t ReadSpec(sqlite3* db, FileSpec* spec) {
  sqlite3_stmt* statement = nullptr;
  int16_t status = kStatusNotARecordFile;
  if (sqlite3_prepare_v2(db, "SELECT bytes FROM file_spec", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, 0));
    const int size = sqlite3_column_bytes(statement, 0);
    if (bytes != nullptr && DecodeFileSpec(std::span(bytes, static_cast<size_t>(size)), spec) == kStatusOk) {
      status = kStatusOk;
    }
  }
  sqlite3_finalize(statement);
  return status;
}

// Writes the empty file at `path` (which must not exist). In the rollback
// journal mode: what it commits is in the file itself, so the rename that
// follows moves all of it (a write-ahead log would stay behind under the
// building name whenever closing could not fold it into the file, as on a
// full disk). Open switches a file to the write-ahead log.
int16_t WriteEmptyFile(const std::string& path, const FileSpec& spec) {
  DbCloser closer;
  if (sqlite3_open_v2(path.c_str(), &closer.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE,
                      nullptr) != SQLITE_OK) {
    return kStatusCreateIoError;
  }
  // The spec is encoded with zero records and no distinct-value counts, and only the first
  // EncodedSpecSize(spec) bytes of the zeroed array are stored.
  std::array<uint8_t, kFileSpecSize> bytes{};
  EncodeFileSpec(spec, 0, {}, bytes);
  const std::string setup = "PRAGMA application_id=" + std::to_string(kApplicationId) +
                            ";PRAGMA user_version=" + std::to_string(kSchemaVersion) +
                            ";BEGIN;" + Schema(spec);
  if (sqlite3_exec(closer.db, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return kStatusCreateIoError;
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(closer.db, "INSERT INTO file_spec(bytes) VALUES(?)", -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    // SQLITE_STATIC is used because bytes outlives both the step and the finalize below.
    sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(EncodedSpecSize(spec)), SQLITE_STATIC);
    rc = sqlite3_step(statement);
  }
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) return kStatusCreateIoError;
  if (sqlite3_exec(closer.db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return kStatusCreateIoError;
  // Closing here, not in DbCloser's destructor, lets a failed close be reported as a create error.
  if (sqlite3_close(closer.Release()) != SQLITE_OK) return kStatusCreateIoError;
  return kStatusOk;
}

}  // namespace

// The path is checked with the filesystem and access() first, so a missing file, a folder or a
// permission problem each gets its own status before SQLite opens anything.
int16_t RecordFile::Open(const std::string& path, bool read_only, std::unique_ptr<RecordFile>* file) {
  std::error_code error;
  const auto state = std::filesystem::status(path, error);
  if (!std::filesystem::exists(state)) return kStatusFileNotFound;
  if (std::filesystem::is_directory(state)) return kStatusInvalidFileName;
  if (access(path.c_str(), read_only ? R_OK : R_OK | W_OK) != 0) return kStatusAccessDenied;

  DbCloser closer;
  // A reader of a writable file still opens it for writing (writes stay
  // refused above), so its close tidies the write-ahead log away as a
  // writer's does instead of leaving "-wal" and "-shm" files behind.
  const bool writable = access(path.c_str(), W_OK) == 0;
  const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_EXRESCODE;
  if (sqlite3_open_v2(path.c_str(), &closer.db, flags, nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can fail and still hand back a handle. Its extended code gives the reason,
    // and the closer then closes it.
    return StatusOf(sqlite3_extended_errcode(closer.db));
  }
  sqlite3_busy_timeout(closer.db, kBusyTimeoutMs);
  int application_id = 0;
  // This is the first read of the file's contents, so a file that is not a database fails here. A
  // plain I/O error becomes not a record file, while lock and permission codes keep their own
  // status.
  const int rc = IntQuery(closer.db, "PRAGMA application_id", &application_id);
  if (rc != SQLITE_OK) {
    const int16_t status = StatusOf(rc);
    return status == kStatusIoError ? kStatusNotARecordFile : status;
  }
  if (application_id != kApplicationId) return kStatusNotARecordFile;
  FileSpec spec;
  if (const int16_t status = ReadSpec(closer.db, &spec); status != kStatusOk) return status;
  if (!read_only) {
    // Each insert is on disk when its call returns: one synced write-ahead
    // log append per record.
    if (sqlite3_exec(closer.db, "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
      return StatusOf(sqlite3_extended_errcode(closer.db));
    }
  }
  // From here the RecordFile owns the connection, and its destructor closes it if the check below
  // returns early.
  std::unique_ptr<RecordFile> opened(new RecordFile(closer.Release(), std::move(spec), read_only));
  // A file whose tables do not match its specification is no record file.
  if (opened->Prepare(&opened->insert_record_, InsertStatement(opened->spec_).c_str()) != kStatusOk) {
    return kStatusNotARecordFile;
  }
  *file = std::move(opened);
  return kStatusOk;
}

// A temporary name that carries the process id keeps two processes that create the same path from
// writing into one temporary file.
int16_t RecordFile::Create(const std::string& path, const FileSpec& spec, bool replace) {
  std::error_code error;
  if (!replace && std::filesystem::exists(path, error)) return kStatusFileAlreadyExists;
  const std::string building = path + ".creating-" + std::to_string(getpid());
  // Removes any leftover file of that name, because WriteEmptyFile requires that the path not
  // exist.
  std::filesystem::remove(building, error);
  int16_t status = WriteEmptyFile(building, spec);
  if (status == kStatusOk) {
    // renameat2(RENAME_NOREPLACE) keeps a file that appeared meanwhile.
    const int rc = replace ? rename(building.c_str(), path.c_str())
                           : renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    // errno is read only when the rename failed. EEXIST from renameat2 means that path appeared
    // after the existence check above.
    if (rc != 0) status = errno == EEXIST ? kStatusFileAlreadyExists : kStatusCreateIoError;
  }
  if (status != kStatusOk) {
    // The empty suffix is the database itself; the others are the journal and write-ahead files
    // that SQLite may leave beside it.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(building + suffix, error);
  }
  return status;
}

// An open transaction is rolled back before the close. sqlite3_finalize accepts a null statement,
// so a statement that was never prepared needs no check.
RecordFile::~RecordFile() {
  Rollback();
  for (sqlite3_stmt* statement : {insert_record_, record_after_}) sqlite3_finalize(statement);
  sqlite3_close_v2(db_);
}

// A statement that is already prepared is reset and its bindings are cleared, and sql is ignored.
// Otherwise sql is prepared as persistent, since the statement is kept for the connection's life.
int16_t RecordFile::Prepare(sqlite3_stmt** statement, const char* sql) {
  if (*statement != nullptr) {
    sqlite3_reset(*statement);
    sqlite3_clear_bindings(*statement);
    return kStatusOk;
  }
  return StatusOf(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr));
}

int16_t RecordFile::Insert(std::span<const uint8_t> record) {
  if (read_only_) return kStatusAccessDenied;
  sqlite3_reset(insert_record_);  // prepared by Open
  // The record's bytes are bound without copying, so record must stay valid until the step below.
  sqlite3_bind_blob(insert_record_, 1, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
  std::vector<std::string> values;
  // Reserving keeps push_back from reallocating, which could move the strings whose data is
  // already bound with SQLITE_STATIC.
  values.reserve(spec_.keys.size());
  for (size_t key = 0; key < spec_.keys.size(); ++key) {
    values.push_back(spec_.KeyValue(key, record));
    sqlite3_bind_blob(insert_record_, static_cast<int>(key) + 2, values.back().data(),
                      static_cast<int>(values.back().size()), SQLITE_STATIC);
  }
  const int rc = sqlite3_step(insert_record_);
  // Resetting right after the step ends the statement, so it holds no state between inserts.
  sqlite3_reset(insert_record_);
  // The extended code lets StatusOf tell a unique-index violation (duplicate key) apart from other
  // failures.
  return rc == SQLITE_DONE ? kStatusOk : StatusOf(sqlite3_extended_errcode(db_));
}

// BEGIN IMMEDIATE takes the write lock at once, so a busy file fails here, after the busy timeout,
// rather than at the first insert.
int16_t RecordFile::Begin() {
  if (in_transaction_) return kStatusOk;
  const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return StatusOf(rc);
  in_transaction_ = true;
  return kStatusOk;
}

int16_t RecordFile::Commit() {
  if (!in_transaction_) return kStatusOk;
  const int rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // A failed COMMIT can leave the transaction open. Rollback ends it and clears the flag.
    Rollback();
    return StatusOf(rc);
  }
  in_transaction_ = false;
  return kStatusOk;
}

// The result of ROLLBACK is not checked, and the flag is cleared either way.
void RecordFile::Rollback() {
  if (!in_transaction_) return;
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  in_transaction_ = false;
}

// Runs one query for the record count, then one count(DISTINCT k<i>) per key. unique_values is
// cleared first and ends with one entry per key, in key order. A failure partway through leaves
// only the keys counted so far.
int16_t RecordFile::Count(uint32_t* records, std::vector<uint32_t>* unique_values) {
  int count = 0;
  int rc = IntQuery(db_, "SELECT count(*) FROM records", &count);
  if (rc != SQLITE_OK) return StatusOf(rc);
  *records = static_cast<uint32_t>(count);
  unique_values->clear();
  for (size_t key = 0; key < spec_.keys.size(); ++key) {
    const std::string sql = "SELECT count(DISTINCT k" + std::to_string(key) + ") FROM records";
    int unique = 0;
    rc = IntQuery(db_, sql.c_str(), &unique);
    if (rc != SQLITE_OK) return StatusOf(rc);
    unique_values->push_back(static_cast<uint32_t>(unique));
  }
  return kStatusOk;
}

// Prepare resets the reused statement before it is bound again. Rowids start at 1, so after = 0
// finds the first record, and passing back each returned id walks the records in id order.
int16_t RecordFile::RecordAfter(int64_t after, int64_t* id, std::vector<uint8_t>* record) {
  if (int16_t status = Prepare(&record_after_, "SELECT id, data FROM records WHERE id > ? ORDER BY id LIMIT 1");
      status != kStatusOk) {
    return status;
  }
  sqlite3_bind_int64(record_after_, 1, after);
  const int rc = sqlite3_step(record_after_);
  int16_t status = kStatusOk;
  if (rc == SQLITE_ROW) {
    *id = sqlite3_column_int64(record_after_, 0);
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(record_after_, 1));
    record->assign(bytes, bytes + sqlite3_column_bytes(record_after_, 1));
  } else {
    // No row means that no id lies above after, which is end of file.
    status = rc == SQLITE_DONE ? kStatusEndOfFile : StatusOf(rc);
  }
  sqlite3_reset(record_after_);
  return status;
}

}  // namespace veltrano::recordmanager
