// The record manager on a hostile file: a record file made with a (possibly
// refused) specification whose records are then written straight into its
// table, bypassing the checks of Insert: records of any length, of no bytes
// at all, key columns that do not match. What Open accepts is read back by
// Stat and Step exactly as stored, in order, and takes a well-formed insert
// that the next walk finds after them.
//
// Input: the specification's length (uint16, at most 512) and bytes, then
// records, each a length byte and that many bytes. A first byte of 0xFF
// writes the rest as the file itself instead.
#include <sqlite3.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/base/byte_order.h"
#include "platform/recordmanager/file_spec.h"
#include "platform/recordmanager/record_manager.h"

namespace {

namespace rm = veltrano::recordmanager;
namespace fuzz = veltrano::fuzz;
using Block = std::array<uint8_t, rm::kPositionBlockSize>;
using Bytes = std::vector<uint8_t>;

constexpr uint8_t kRawFile = 0xFF;

std::array<char, 255> KeyBuffer(const std::string& path) {
  std::array<char, 255> key{};
  path.copy(key.data(), key.size() - 1);
  return key;
}

// Appends the records to the file's table as they are. False when the file
// has no such table.
bool AppendRaw(const std::string& path, const std::vector<Bytes>& records) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  int columns = 0;
  sqlite3_stmt* statement = nullptr;
  if (ok && sqlite3_prepare_v2(db, "SELECT count(*) FROM pragma_table_info('records')", -1, &statement, nullptr) ==
                SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    columns = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  statement = nullptr;
  std::string sql = "INSERT INTO records VALUES(NULL";
  for (int column = 1; column < columns; ++column) sql += ", ?";
  sql += ")";
  ok = ok && columns >= 2 && sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
  // One transaction: a flush per record would make an input of many small
  // records slow to try.
  ok = ok && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  for (size_t i = 0; i < records.size() && ok; ++i) {
    const Bytes& record = records[i];
    // Key values that match no key of the record, and differ from record
    // to record so a key without duplicates takes them.
    Bytes key = record;
    for (int shift = 0; shift < 32; shift += 8) key.push_back(static_cast<uint8_t>(i >> shift));
    sqlite3_reset(statement);
    // A zero-length blob, never NULL: the column takes no NULL.
    static const uint8_t kNothing = 0;
    sqlite3_bind_blob(statement, 1, record.empty() ? &kNothing : record.data(), static_cast<int>(record.size()),
                      SQLITE_STATIC);
    for (int column = 2; column < columns; ++column) {
      sqlite3_bind_blob(statement, column, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    ok = sqlite3_step(statement) == SQLITE_DONE;
  }
  sqlite3_finalize(statement);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Every record from Step First on, as long as the steps succeed.
std::vector<Bytes> WalkRecords(rm::RecordManager& manager, Block& block) {
  std::vector<Bytes> records;
  std::vector<uint8_t> buffer(0x10000);
  uint16_t operation = rm::kOpStepFirst;
  while (true) {
    uint32_t length = static_cast<uint32_t>(buffer.size());
    const int16_t status = manager.Call(operation, block.data(), buffer.data(), &length, nullptr, 0, 0);
    if (status == rm::kStatusEndOfFile) break;
    fuzz::Check(status == rm::kStatusOk, "a step through an opened file failed");
    fuzz::Check(length <= buffer.size(), "a step reported more bytes than the buffer holds");
    records.emplace_back(buffer.begin(), buffer.begin() + length);
    operation = rm::kOpStepNext;
  }
  return records;
}

// Steps, Stat and an insert on a file that may be damaged, whatever they answer.
void TouchEverything(rm::RecordManager& manager, Block& block) {
  std::vector<uint8_t> buffer(0x10000);
  uint16_t operation = rm::kOpStepFirst;
  for (int step = 0; step < 1000; ++step) {
    uint32_t length = static_cast<uint32_t>(buffer.size());
    if (manager.Call(operation, block.data(), buffer.data(), &length, nullptr, 0, 0) != rm::kStatusOk) break;
    fuzz::Check(length <= buffer.size(), "a step reported more bytes than the buffer holds");
    operation = rm::kOpStepNext;
  }
  std::array<uint8_t, rm::kExtensionNameSize> name{};
  uint32_t length = rm::kFileSpecSize;
  manager.Call(rm::kOpStat, block.data(), buffer.data(), &length, name.data(), name.size(), 0);
  length = 64;
  manager.Call(rm::kOpInsert, block.data(), buffer.data(), &length, buffer.data() + 0x8000, 255, 0);
}

uint32_t StatRecordCount(rm::RecordManager& manager, Block& block) {
  std::array<uint8_t, rm::kFileSpecSize> spec{};
  std::array<uint8_t, rm::kExtensionNameSize> name{};
  uint32_t length = spec.size();
  const int16_t status = manager.Call(rm::kOpStat, block.data(), spec.data(), &length, name.data(),
                                      static_cast<uint8_t>(name.size()), 0);
  fuzz::Check(status == rm::kStatusOk, "Stat of an opened file failed");
  fuzz::Check(length <= spec.size(), "Stat reported more bytes than the buffer holds");
  return veltrano::LoadLeU32(spec.data() + rm::spec_layout::kRecordCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::string path = (fuzz::FreshScratchFolder() / "hostile.reg").string();
  std::array<char, 255> key = KeyBuffer(path);
  rm::RecordManager manager;
  Block block{};

  std::vector<Bytes> stored;
  const bool raw = size > 0 && data[0] == kRawFile;
  if (raw) {
    input.Byte();
    fuzz::WriteFile(path, input.Rest());
  } else {
    const std::span<const uint8_t> spec_bytes = input.Bytes(input.Uint16() % (rm::kFileSpecSize + 1));
    Bytes spec(spec_bytes.begin(), spec_bytes.end());
    uint32_t spec_length = static_cast<uint32_t>(spec.size());
    spec.resize(rm::kFileSpecSize);
    if (manager.Call(rm::kOpCreate, block.data(), spec.data(), &spec_length, key.data(), key.size(), 0) !=
        rm::kStatusOk) {
      return 0;
    }
    while (!input.empty()) {
      const std::span<const uint8_t> record = input.Bytes(input.Byte());
      stored.emplace_back(record.begin(), record.end());
    }
    fuzz::Check(AppendRaw(path, stored), "a created file has no record table to append to");
  }

  uint32_t no_data = 0;
  const int16_t opened = manager.Call(rm::kOpOpen, block.data(), nullptr, &no_data, key.data(), key.size(),
                                      rm::kModeNormal);
  if (raw) {
    // A damaged database may answer any status; it must only be read safely.
    if (opened == rm::kStatusOk) TouchEverything(manager, block);
    return 0;
  }
  fuzz::Check(opened == rm::kStatusOk, "a file made by Create and appended to was not opened");
  const std::vector<Bytes> walked = WalkRecords(manager, block);
  fuzz::Check(walked == stored, "the steps did not give the stored records in order");
  fuzz::Check(StatRecordCount(manager, block) == walked.size(), "Stat counts other records than the steps give");

  // A record the file's specification takes goes in after them.
  std::array<uint8_t, rm::kFileSpecSize> spec_bytes{};
  std::array<uint8_t, rm::kExtensionNameSize> name{};
  uint32_t length = spec_bytes.size();
  manager.Call(rm::kOpStat, block.data(), spec_bytes.data(), &length, name.data(), name.size(), 0);
  rm::FileSpec spec;
  fuzz::Check(rm::DecodeFileSpec(spec_bytes, &spec) == rm::kStatusOk, "Stat gave a specification Create refuses");
  Bytes record(spec.record_length, 0x5A);
  std::array<uint8_t, 255> key_out{};
  length = static_cast<uint32_t>(record.size());
  const int16_t inserted =
      manager.Call(rm::kOpInsert, block.data(), record.data(), &length, key_out.data(), key_out.size(), 0);
  fuzz::Check(inserted == rm::kStatusOk || inserted == rm::kStatusDuplicateKey,
              "a well-formed record was refused by an opened file");
  std::vector<Bytes> expected = walked;
  if (inserted == rm::kStatusOk) expected.push_back(record);
  fuzz::Check(WalkRecords(manager, block) == expected, "an inserted record is not the last one stepped onto");

  fuzz::Check(manager.Call(rm::kOpClose, block.data(), nullptr, &no_data, nullptr, 0, 0) == rm::kStatusOk,
              "closing an opened file failed");
  return 0;
}
