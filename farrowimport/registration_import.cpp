#include "farrowimport/registration_import.h"

#include <array>

#include "platform/profile/profile.h"

namespace veltrano::brovik {
namespace {

// Rows read from the database at a time: bounded memory, one short query each.
constexpr size_t kRowsPerBatch = 256;

// A value that would end or nest an attribute of the connection string.
bool BreaksConnectionString(const std::string& value) {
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
  return "Driver={" + settings.odbc_driver + "};Database=" + settings.database_path + "/" + kDatabaseFileName +
         ";NoCreat=1;StepAPI=1;Timeout=10000;";
}

RegistrationImport::RegistrationImport(TFileSlotTable& slots, ImportLog& log, ErrorBox& error_box)
    : slots_(slots), log_(log), error_box_(error_box) {}

RegistrationImport::Outcome RegistrationImport::Run(const std::string& registration_directory,
                                                    const std::filesystem::path& herdwise_ini) {
  slots_.registration_directory = registration_directory;
  ottla_ = slots_.OpenRegFile(kOttlaFileName);
  terminal_ = ottla_ < 0 ? -1 : slots_.OpenRegFile(kTerminalFileName);
  Outcome outcome = Outcome::kRegistrationFileFailed;
  Status failure;
  if (ottla_ >= 0 && terminal_ >= 0) {
    std::unique_ptr<FarrowingDatabase> database;
    failure = OpenDatabase(herdwise_ini, &database);
    if (failure.ok()) failure = ImportRows(*database);
    outcome = failure.ok() ? Outcome::kFinished : Outcome::kDatabaseFailed;
    if (!failure.ok()) log_.Line("Exception: " + failure.message());
  }
  for (int slot : {ottla_, terminal_}) {
    if (slots_.IsOpen(slot)) slots_.BtrClose(slot);
  }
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

Status RegistrationImport::ImportRows(FarrowingDatabase& database) {
  int64_t after = 0;
  while (true) {
    const Result<std::vector<FarrowingRow>> rows = database.RowsAfter(after, kRowsPerBatch);
    if (!rows.ok()) return rows.status();
    if (rows->empty()) return Status::Ok();
    ImportBatch(database, *rows);
    after = rows->back().id;
  }
}

void RegistrationImport::Fail(const std::string& sow, const std::string& message, bool name_the_row) {
  log_.Line("Exception: " + (name_the_row ? "sow " + sow + ": " : std::string()) + message);
  ++rows_failed_;
}

std::string RegistrationImport::InsertRecords(const std::vector<PendingRecord>& records) {
  for (const PendingRecord& record : records) {
    const bool to_ottla = record.file == RegFile::kOttla;
    std::array<uint8_t, kKeyBufferLength> key{};
    slots_.data_length = static_cast<uint32_t>(record.bytes.size());
    slots_.BtrInsert(to_ottla ? ottla_ : terminal_, record.bytes.data(), key.data(), 0);
    if (slots_.last_status != recordmanager::kStatusOk) {
      return std::string("insert into ") + (to_ottla ? kOttlaFileName : kTerminalFileName) + " failed with status " +
             std::to_string(slots_.last_status);
    }
  }
  return {};
}

void RegistrationImport::RestartTransaction(std::vector<WrittenRow>* written) {
  slots_.BtrAbortTransaction();
  slots_.BtrBeginTransaction();
  for (const WrittenRow& row : *written) {
    if (std::string failure = InsertRecords(row.records); !failure.empty()) {
      // The file refuses what it took a moment ago: give up on these rows.
      slots_.BtrAbortTransaction();
      for (const WrittenRow& dropped : *written) Fail(dropped.sow, failure + "; the row stays unmarked", true);
      written->clear();
      slots_.BtrBeginTransaction();
      return;
    }
  }
}

void RegistrationImport::ImportBatch(FarrowingDatabase& database, const std::vector<FarrowingRow>& rows) {
  std::vector<WrittenRow> written;
  slots_.BtrBeginTransaction();
  if (slots_.last_status != recordmanager::kStatusOk) {
    for (const FarrowingRow& row : rows) {
      log_.Line("Import " + row.Text(kSow));
      Fail(row.Text(kSow), "no transaction (status " + std::to_string(slots_.last_status) + ")", false);
    }
    return;
  }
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
      RestartTransaction(&written);
      continue;
    }
    written.push_back({row.id, sow, std::move(records).value()});
  }
  slots_.BtrEndTransaction();
  if (slots_.last_status != recordmanager::kStatusOk) {
    const std::string failure = "writing the records failed with status " + std::to_string(slots_.last_status) +
                                "; the row stays unmarked";
    for (const WrittenRow& row : written) Fail(row.sow, failure, true);
    return;
  }
  std::vector<const WrittenRow*> marked;
  for (const WrittenRow& row : written) {
    if (Status status = database.MarkImported(row.id); !status.ok()) {
      Fail(row.sow, status.message() + "; its records were written, the row stays unmarked", true);
    } else {
      marked.push_back(&row);
    }
  }
  if (Status status = database.CommitMarks(); !status.ok()) {
    for (const WrittenRow* row : marked) {
      Fail(row->sow, status.message() + "; its records were written, the row stays unmarked", true);
    }
    return;
  }
  rows_imported_ += static_cast<int64_t>(marked.size());
}

}  // namespace veltrano::brovik
