// The registration import against the same records stored by SQLite alone.
//
// BM_Import/N: brovik's whole import of N sample rows from the ODBC database
// (reading, converting, inserting through the record manager, marking).
// BM_SqliteAlone/N: the same records written straight into two SQLite files
// of the same shape (record bytes and key value, key indexed), committed at
// the same points (one transaction per 256 rows), with the same durability
// (write-ahead log, full sync). BM_SqliteAloneBlobsOnly leaves the key out.
// Goals: Import/10000 <= 11 x Import/1000, Import/10000 <= 2 x SqliteAlone/10000.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "farrowimport/registration_import.h"
#include "platform/recordmanager/record_manager.h"
#include "testing/farrowingdb/farrowing_db.h"
#include "testing/support/temp_dir.h"

namespace {

namespace bk = veltrano::brovik;
namespace fdb = veltrano::farrowingdb;
namespace fs = std::filesystem;

// SqliteAlone walks the converted rows in groups of this many and commits both files after each
// group; 1000 rows give groups of 256, 256, 256 and 232, so four commits per file that received
// records in each group.
constexpr size_t kRowsPerTransaction = 256;
// Both BM_Import and SqliteAlone pass this seed and the same row count to GenerateRows.
constexpr uint32_t kSeed = 42;

// The records in a record-manager file (its SQLite table).
double CountRecords(const fs::path& file) {
  // Any failure in opening, preparing or stepping leaves the result at -1, so an unreadable file
  // shows up as a -1 share of the "records" counter; finalizing a null statement and closing the
  // handle are still done on every path.
  sqlite3* db = nullptr;
  sqlite3_stmt* statement = nullptr;
  double count = -1;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, "SELECT count(*) FROM records", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    // The count is read as a double because benchmark counters are doubles.
    count = sqlite3_column_double(statement, 0);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return count;
}

// An error box that shows nothing, handed to both the slot table and the import.
class NoBox : public bk::ErrorBox {
 public:
  void Show(const std::string&, const std::string&) override {}
};

// Each iteration builds a fresh temporary directory with the database, the registration templates
// and the ini file while timing is paused; only Run is timed.
void BM_Import(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  const std::vector<bk::FarrowingRow> rows = fdb::GenerateRows(count, kSeed);
  for (auto _ : state) {
    state.PauseTiming();
    veltrano::testsupport::TempDir dir;
    // Declared after `dir`, so it is destroyed before the temporary directory is.
    fdb::ScopedCurrentPath cwd(dir.path());
    fs::create_directories(dir / "db");
    fs::create_directories(dir / "reg");
    // If any of the three files cannot be written, the benchmark is skipped and the loop left.
    if (!fdb::WriteFarrowingDatabase(dir / "db" / "database.mdb", rows).ok() ||
        !fdb::WriteRegistrationTemplates(dir / "REG_FIL").ok() ||
        !fdb::WriteHerdwiseIni(dir.path(), (dir / "db").string()).ok()) {
      state.SkipWithError("cannot prepare the sample database");
      break;
    }
    veltrano::recordmanager::RecordManager record_manager;
    NoBox box;
    auto log = std::make_unique<bk::ImportLog>(dir / "brovik.log");
    bk::TFileSlotTable slots(record_manager, box, *log);
    bk::RegistrationImport import(slots, *log, box);
    // The directory is passed as a string with a trailing slash, both to StartRun and to Run.
    const std::string registration_directory = (dir / "reg").string() + "/";
    state.ResumeTiming();

    const auto outcome =
        import.Run(bk::StartRun(registration_directory, *log), registration_directory, dir / "herdwise.ini");

    state.PauseTiming();
    // The run must finish and report exactly `count` rows imported, or the benchmark is skipped.
    if (outcome != bk::RegistrationImport::Outcome::kFinished ||
        import.rows_imported() != static_cast<int64_t>(count)) {
      state.SkipWithError("the import did not take every row");
      break;
    }
    // Rows in both registration files, counted with timing paused so the count does not add to the
    // import's time.
    state.counters["records"] = CountRecords(dir / "reg" / "ottla.reg") + CountRecords(dir / "reg" / "terminal.reg");
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(count);
}

// One SQLite file with its prepared insert; `in_transaction` lets a transaction be begun only when
// a record for this file arrives.
struct Target {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  veltrano::recordmanager::FileSpec spec;
  bool in_transaction = false;
};

// Write-ahead log and full sync are set in the same exec, before the schema is created; `with_key`
// adds the k0 column and its index. Returns false at the first step that fails.
bool OpenTarget(const fs::path& file, const veltrano::recordmanager::FileSpec& spec, bool with_key, Target* target) {
  target->spec = spec;
  const std::string schema = with_key ? "CREATE TABLE records(id INTEGER PRIMARY KEY, data BLOB NOT NULL, k0 BLOB NOT NULL);"
                                        "CREATE INDEX records_k0 ON records(k0);"
                                      : "CREATE TABLE records(id INTEGER PRIMARY KEY, data BLOB NOT NULL);";
  // With the key, the insert binds record bytes as parameter 1 and the key as parameter 2.
  const char* insert = with_key ? "INSERT INTO records(data, k0) VALUES(?, ?)" : "INSERT INTO records(data) VALUES(?)";
  return sqlite3_open(file.c_str(), &target->db) == SQLITE_OK &&
         sqlite3_exec(target->db, ("PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL;" + schema).c_str(), nullptr,
                      nullptr, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(target->db, insert, -1, &target->insert, nullptr) == SQLITE_OK;
}

// Rows are converted once, before the timed loop, so only the SQLite writes are measured.
void SqliteAlone(benchmark::State& state, bool with_key) {
  const size_t count = static_cast<size_t>(state.range(0));
  // One vector of pending records per row; a row's records may go to either file.
  std::vector<std::vector<bk::PendingRecord>> converted;
  for (const bk::FarrowingRow& row : fdb::GenerateRows(count, kSeed)) converted.push_back(*bk::ConvertRow(row));
  size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    veltrano::testsupport::TempDir dir;
    Target ottla, terminal;
    if (!OpenTarget(dir / "ottla.reg", fdb::OttlaSpec(), with_key, &ottla) ||
        !OpenTarget(dir / "terminal.reg", fdb::TerminalSpec(), with_key, &terminal)) {
      state.SkipWithError("cannot open the SQLite files");
      break;
    }
    // Reset per iteration, so the "records" counter reports the last iteration's count.
    records = 0;
    state.ResumeTiming();

    for (size_t first = 0; first < converted.size(); first += kRowsPerTransaction) {
      const size_t end = std::min(converted.size(), first + kRowsPerTransaction);
      for (size_t row = first; row < end; ++row) {
        for (const bk::PendingRecord& record : converted[row]) {
          // Records whose file is kOttla go to the ottla target; every other file goes to
          // terminal.
          Target& target = record.file == bk::RegFile::kOttla ? ottla : terminal;
          // BEGIN IMMEDIATE is issued at the first record for this file in the group, so a file
          // with no records in a group gets no transaction.
          if (!target.in_transaction) {
            sqlite3_exec(target.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            target.in_transaction = true;
          }
          // SQLITE_STATIC means SQLite does not copy the bytes, so the record bytes and the key
          // must stay alive until sqlite3_step below.
          sqlite3_bind_blob(target.insert, 1, record.bytes.data(), static_cast<int>(record.bytes.size()),
                            SQLITE_STATIC);
          // Declared outside the `if` so its buffer outlives the step that reads it.
          std::string key;
          if (with_key) {
            key = target.spec.KeyValue(0, record.bytes);
            sqlite3_bind_blob(target.insert, 2, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
          }
          if (sqlite3_step(target.insert) != SQLITE_DONE) state.SkipWithError("insert failed");
          // Reset lets the one prepared statement be reused for the next record; both parameters
          // are bound again then.
          sqlite3_reset(target.insert);
          ++records;
        }
      }
      // End of a group: commit each file that has an open transaction and clear the flag.
      for (Target* target : {&ottla, &terminal}) {
        if (target->in_transaction) sqlite3_exec(target->db, "COMMIT", nullptr, nullptr, nullptr);
        target->in_transaction = false;
      }
    }

    // Finalizing and closing run with timing paused.
    state.PauseTiming();
    for (Target* target : {&ottla, &terminal}) {
      sqlite3_finalize(target->insert);
      sqlite3_close(target->db);
    }
    state.ResumeTiming();
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["rows"] = static_cast<double>(count);
}

void BM_SqliteAlone(benchmark::State& state) { SqliteAlone(state, true); }
void BM_SqliteAloneBlobsOnly(benchmark::State& state) { SqliteAlone(state, false); }

}  // namespace

// One iteration per repetition, because each iteration builds its own files; real time is
// reported, since the work waits on the disk.
BENCHMARK(BM_Import)->Arg(1000)->Arg(10000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SqliteAlone)->Arg(1000)->Arg(10000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();
// Only at 10,000 rows, the size of the second goal.
BENCHMARK(BM_SqliteAloneBlobsOnly)->Arg(10000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The benchmark library's own main runs every benchmark registered above.
BENCHMARK_MAIN();
