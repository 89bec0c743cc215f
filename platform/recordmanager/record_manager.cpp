/*
 * Serves the single call entry. Call refuses a null position block or data length, then dispatches
 * by operation code to one private method per operation. Open stores each file in files_ under a
 * handle from a rising counter and writes a tag and that handle into the caller's position block.
 * Later calls find the file again through FileOf, and Step keeps the current record's id in the
 * same block. A manager-wide transaction flag makes Insert begin a transaction on each file at its
 * first write, and EndTransaction commits or rolls back those files in that order.
 */
#include "platform/recordmanager/record_manager.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/recordmanager/file_spec.h"
#include "platform/recordmanager/record_file.h"

namespace veltrano::recordmanager {
namespace {

// What the record manager keeps in a position block: a tag, the handle of
// the open file and the id of the current record.
constexpr uint8_t kBlockTag[4] = {'V', 'R', 'M', 'F'};
// Offsets in the position block: bytes 0 to 3 hold the tag, followed by the handle and then the
// current record id. The rest of the 128 bytes stays zero.
constexpr int kBlockHandle = 4;   // uint32
constexpr int kBlockCurrent = 8;  // int64, as two uint32 (low word first)

// The path in a key buffer: up to the first NUL within the key length,
// without trailing blanks, "\" read as "/". Empty when there is none.
std::string PathFrom(const void* key, uint8_t key_length) {
  if (key == nullptr) return {};
  const std::string_view field = FixedTextView(static_cast<const char*>(key), key_length);
  // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the path is
  // empty; "a.dat  " keeps its first 5 characters.
  std::string path(field.substr(0, field.find_last_not_of(' ') + 1));
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Joins the two halves: a low word of 2 and a high word of 1 give 0x100000002.
int64_t CurrentRecord(const uint8_t* block) {
  return static_cast<int64_t>(LoadLeU32(block + kBlockCurrent)) |
         (static_cast<int64_t>(LoadLeU32(block + kBlockCurrent + 4)) << 32);
}

// The shift is done on the unsigned value, so the high word is a plain bit copy for any id.
void SetCurrentRecord(uint8_t* block, int64_t id) {
  StoreLeU32(block + kBlockCurrent, static_cast<uint32_t>(id));
  StoreLeU32(block + kBlockCurrent + 4, static_cast<uint32_t>(static_cast<uint64_t>(id) >> 32));
}

}  // namespace

RecordManager::RecordManager() = default;
RecordManager::~RecordManager() = default;

int16_t RecordManager::Call(uint16_t operation, uint8_t* position_block, void* data, uint32_t* data_length,
                            void* key, uint8_t key_length, int8_t key_number) {
  // These are refused when null for every operation, including the ones that do not use them.
  if (position_block == nullptr || data_length == nullptr) return kStatusInvalidOperation;
  switch (operation) {
    case kOpOpen:
      return Open(position_block, key, key_length, key_number);
    case kOpClose:
      return Close(position_block);
    case kOpInsert:
      return Insert(position_block, data, data_length, key, key_length, key_number);
    case kOpCreate:
      return Create(data, data_length, key, key_length, key_number);
    case kOpStat:
      return Stat(position_block, data, data_length, key, key_length);
    case kOpStepFirst:
    case kOpStepNext:
      return Step(position_block, operation == kOpStepFirst, data, data_length);
    case kOpBeginTransaction:
      // Begin only sets the flag. No file is touched until an insert, which then starts that
      // file's own transaction.
      if (in_transaction_) return kStatusTransactionActive;
      in_transaction_ = true;
      return kStatusOk;
    case kOpEndTransaction:
    case kOpAbortTransaction:
      return EndTransaction(operation == kOpEndTransaction);
    default:
      return kStatusInvalidOperation;
  }
}

// A block without the tag, such as one that Close has zeroed, or a handle that is no longer in
// files_ yields null, which callers report as file not open.
RecordFile* RecordManager::FileOf(const uint8_t* position_block) {
  if (std::memcmp(position_block, kBlockTag, sizeof kBlockTag) != 0) return nullptr;
  const auto found = files_.find(LoadLeU32(position_block + kBlockHandle));
  return found == files_.end() ? nullptr : found->second.get();
}

int16_t RecordManager::Open(uint8_t* position_block, const void* key, uint8_t key_length, int8_t mode) {
  // The key number carries the open mode; only normal and read-only are accepted.
  if (mode != kModeNormal && mode != kModeReadOnly) return kStatusIncompatibleMode;
  const std::string path = PathFrom(key, key_length);
  if (path.empty()) return kStatusInvalidFileName;
  std::unique_ptr<RecordFile> file;
  if (const int16_t status = RecordFile::Open(path, mode == kModeReadOnly, &file); status != kStatusOk) {
    return status;
  }
  const uint32_t handle = next_handle_++;
  files_[handle] = std::move(file);
  // Zeroing the block also sets the current record to 0, so Step Next right after Open returns the
  // first record.
  std::memset(position_block, 0, kPositionBlockSize);
  std::memcpy(position_block, kBlockTag, sizeof kBlockTag);
  StoreLeU32(position_block + kBlockHandle, handle);
  return kStatusOk;
}

int16_t RecordManager::Close(uint8_t* position_block) {
  RecordFile* file = FileOf(position_block);
  if (file == nullptr) return kStatusFileNotOpen;
  // A file written in the open manager transaction keeps its handle until that transaction ends.
  if (file->in_transaction()) return kStatusNotInTransaction;
  files_.erase(LoadLeU32(position_block + kBlockHandle));
  std::memset(position_block, 0, kPositionBlockSize);
  return kStatusOk;
}

int16_t RecordManager::Insert(uint8_t* position_block, const void* data, const uint32_t* data_length, void* key,
                              uint8_t key_length, int8_t key_number) {
  RecordFile* file = FileOf(position_block);
  if (file == nullptr) return kStatusFileNotOpen;
  const FileSpec& spec = file->spec();
  const uint32_t length = *data_length;
  // A variable-length file takes records at least record_length long, a fixed-length file exactly
  // record_length long. With record_length 100, a 120-byte record fits only the variable-length
  // file.
  const bool length_fits = spec.variable_length() ? length >= spec.record_length : length == spec.record_length;
  if (data == nullptr || !length_fits) return kStatusDataBufferLength;
  const bool has_keys = !spec.keys.empty();
  // The key number and key buffer are checked only when the file has keys; a file without keys
  // ignores both.
  if (has_keys && (key_number < 0 || static_cast<size_t>(key_number) >= spec.keys.size())) {
    return kStatusInvalidKeyNumber;
  }
  if (has_keys && (key == nullptr || key_length < spec.KeyLength(static_cast<size_t>(key_number)))) {
    return kStatusKeyBufferTooShort;
  }
  const std::span record(static_cast<const uint8_t*>(data), length);
  // The file's own transaction starts at its first insert inside the manager's transaction. The
  // file is listed once so that EndTransaction ends it.
  if (in_transaction_ && !file->in_transaction()) {
    if (const int16_t status = file->Begin(); status != kStatusOk) return status;
    written_in_transaction_.push_back(file);
  }
  if (const int16_t status = file->Insert(record); status != kStatusOk) return status;
  // The key buffer receives the key value only after the insert succeeded.
  if (has_keys) {
    const std::string value = spec.KeyValue(static_cast<size_t>(key_number), record);
    std::memcpy(key, value.data(), value.size());
  }
  return kStatusOk;
}

int16_t RecordManager::Create(const void* data, const uint32_t* data_length, const void* key, uint8_t key_length,
                              int8_t key_number) {
  if (data == nullptr) return kStatusDataBufferLength;
  const std::string path = PathFrom(key, key_length);
  if (path.empty()) return kStatusInvalidFileName;
  FileSpec spec;
  // At most kFileSpecSize bytes are read, whatever data length says.
  const std::span bytes(static_cast<const uint8_t*>(data), std::min(*data_length, kFileSpecSize));
  if (const int16_t status = DecodeFileSpec(bytes, &spec); status != kStatusOk) return status;
  // Any key number other than kCreateNoReplace replaces an existing file.
  return RecordFile::Create(path, spec, key_number != kCreateNoReplace);
}

int16_t RecordManager::Stat(uint8_t* position_block, void* data, uint32_t* data_length, void* key,
                            uint8_t key_length) {
  RecordFile* file = FileOf(position_block);
  if (file == nullptr) return kStatusFileNotOpen;
  const uint32_t size = EncodedSpecSize(file->spec());
  // The buffer must hold the encoded specification, whose size depends on the spec. data_length is
  // set to that size on success.
  if (data == nullptr || *data_length < size) return kStatusDataBufferLength;
  if (key == nullptr || key_length < kExtensionNameSize) return kStatusKeyBufferTooShort;
  uint32_t records = 0;
  std::vector<uint32_t> unique_values;
  if (const int16_t status = file->Count(&records, &unique_values); status != kStatusOk) return status;
  std::array<uint8_t, kFileSpecSize> bytes;
  EncodeFileSpec(file->spec(), records, unique_values, bytes);
  std::memcpy(data, bytes.data(), size);
  *data_length = size;
  // An extension name that is all NUL tells the caller the file has no extension.
  std::memset(key, 0, kExtensionNameSize);
  return kStatusOk;
}

int16_t RecordManager::EndTransaction(bool commit) {
  if (!in_transaction_) return kStatusNoTransaction;
  int16_t status = kStatusOk;
  // Files commit in the order of their first write. After the first failing commit the rest are
  // rolled back, while the files already committed stay on disk.
  for (RecordFile* file : written_in_transaction_) {
    if (commit && status == kStatusOk) {
      status = file->Commit();
    } else {
      file->Rollback();
    }
  }
  written_in_transaction_.clear();
  in_transaction_ = false;
  return status;
}

int16_t RecordManager::Step(uint8_t* position_block, bool first, void* data, uint32_t* data_length) {
  RecordFile* file = FileOf(position_block);
  if (file == nullptr) return kStatusFileNotOpen;
  int64_t id = 0;
  std::vector<uint8_t> record;
  // Step First looks above id 0; Step Next looks above the id that the previous step stored in the
  // block.
  const int16_t status = file->RecordAfter(first ? 0 : CurrentRecord(position_block), &id, &record);
  if (status != kStatusOk) return status;
  // A buffer that is too small fails before the block is updated, so a retry with a larger buffer
  // returns the same record.
  if (data == nullptr || *data_length < record.size()) return kStatusDataBufferLength;
  // A record of no bytes (only a damaged file holds one) has no data to copy.
  if (!record.empty()) std::memcpy(data, record.data(), record.size());
  *data_length = static_cast<uint32_t>(record.size());
  SetCurrentRecord(position_block, id);
  return kStatusOk;
}

}  // namespace veltrano::recordmanager
