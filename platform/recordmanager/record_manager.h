// Stands in for the Btrieve record manager: one call entry with the Btrieve
// call shape (operation code, 128-byte position block, data buffer, data
// length, key buffer, key length, key number -> status) and the published
// operation and status codes. Each file is an SQLite database holding its
// 512-byte file specification, its records in insertion order and the key
// values of every key (see docs/format.md). The operations offered are the
// ones our programs make: Open, Close, Insert, Create and Stat.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace veltrano::recordmanager {

// Operation codes.
inline constexpr uint16_t kOpOpen = 0;
inline constexpr uint16_t kOpClose = 1;
inline constexpr uint16_t kOpInsert = 2;
inline constexpr uint16_t kOpCreate = 14;
inline constexpr uint16_t kOpStat = 15;
inline constexpr uint16_t kOpBeginTransaction = 19;
inline constexpr uint16_t kOpEndTransaction = 20;
inline constexpr uint16_t kOpAbortTransaction = 21;
inline constexpr uint16_t kOpStepNext = 24;
inline constexpr uint16_t kOpStepFirst = 33;

// Status codes.
inline constexpr int16_t kStatusOk = 0;
inline constexpr int16_t kStatusInvalidOperation = 1;
inline constexpr int16_t kStatusIoError = 2;
inline constexpr int16_t kStatusFileNotOpen = 3;
inline constexpr int16_t kStatusDuplicateKey = 5;
inline constexpr int16_t kStatusInvalidKeyNumber = 6;
inline constexpr int16_t kStatusEndOfFile = 9;
inline constexpr int16_t kStatusInvalidFileName = 11;
inline constexpr int16_t kStatusFileNotFound = 12;
inline constexpr int16_t kStatusDiskFull = 18;
inline constexpr int16_t kStatusKeyBufferTooShort = 21;
inline constexpr int16_t kStatusDataBufferLength = 22;
inline constexpr int16_t kStatusPageSize = 24;
inline constexpr int16_t kStatusCreateIoError = 25;
inline constexpr int16_t kStatusNumberOfKeys = 26;
inline constexpr int16_t kStatusKeyPosition = 27;
inline constexpr int16_t kStatusRecordLength = 28;
inline constexpr int16_t kStatusKeyLength = 29;
inline constexpr int16_t kStatusNotARecordFile = 30;
inline constexpr int16_t kStatusTransactionActive = 37;
inline constexpr int16_t kStatusNoTransaction = 39;
inline constexpr int16_t kStatusNotInTransaction = 41;
inline constexpr int16_t kStatusAccessDenied = 46;
inline constexpr int16_t kStatusFileAlreadyExists = 59;
inline constexpr int16_t kStatusFileLocked = 85;
inline constexpr int16_t kStatusFileTableFull = 86;
inline constexpr int16_t kStatusIncompatibleMode = 88;

// Open modes (the key number of Open).
inline constexpr int8_t kModeNormal = 0;
inline constexpr int8_t kModeReadOnly = -2;

// Create with this key number fails with kStatusFileAlreadyExists instead of
// replacing an existing file.
inline constexpr int8_t kCreateNoReplace = -1;

inline constexpr uint32_t kPositionBlockSize = 128;
// Room the Stat operation needs in the key buffer for the extension name.
inline constexpr uint32_t kExtensionNameSize = 64;

// The single call entry. Paths in the key buffer end at the first NUL (or
// at the key length) and may use "\" as folder separator.
//
// Open:   data = owner name (ignored), key = path, key number = mode.
// Close:  releases the file of the position block.
// Insert: data = the record (data length bytes); the value of key `key
//         number` is copied into the key buffer. A record is on disk when
//         the call returns 0.
// Create: data = file specification, key = path; key number
//         kCreateNoReplace refuses to replace an existing file.
// Stat:   data receives the file specification (data length is set to its
//         size), key receives the extension name (all NUL: no extension).
// Begin / End / Abort Transaction: the inserts between Begin and End reach
//         the disk together when End returns 0 (file by file, in the order
//         the files were first written); Abort (or a failed End) drops them.
//         A file written in the transaction cannot be closed before its end.
// Step First / Step Next: data receives the first / next record in the
//         order of insertion (data length in: the buffer's size; out: the
//         record's length); end of file after the last.
class RecordManagerCall {
 public:
  virtual ~RecordManagerCall() = default;
  virtual int16_t Call(uint16_t operation, uint8_t* position_block, void* data, uint32_t* data_length, void* key,
                       uint8_t key_length, int8_t key_number) = 0;
};

class RecordFile;

class RecordManager : public RecordManagerCall {
 public:
  RecordManager();
  ~RecordManager() override;
  RecordManager(const RecordManager&) = delete;
  RecordManager& operator=(const RecordManager&) = delete;

  int16_t Call(uint16_t operation, uint8_t* position_block, void* data, uint32_t* data_length, void* key,
               uint8_t key_length, int8_t key_number) override;

  // Files open through this manager.
  size_t open_files() const { return files_.size(); }

 private:
  int16_t Open(uint8_t* position_block, const void* key, uint8_t key_length, int8_t mode);
  int16_t Close(uint8_t* position_block);
  int16_t Insert(uint8_t* position_block, const void* data, const uint32_t* data_length, void* key,
                 uint8_t key_length, int8_t key_number);
  int16_t Create(const void* data, const uint32_t* data_length, const void* key, uint8_t key_length,
                 int8_t key_number);
  int16_t Stat(uint8_t* position_block, void* data, uint32_t* data_length, void* key, uint8_t key_length);
  int16_t Step(uint8_t* position_block, bool first, void* data, uint32_t* data_length);
  int16_t EndTransaction(bool commit);
  RecordFile* FileOf(const uint8_t* position_block);

  std::map<uint32_t, std::unique_ptr<RecordFile>> files_;
  uint32_t next_handle_ = 1;
  bool in_transaction_ = false;
  std::vector<RecordFile*> written_in_transaction_;
};

}  // namespace veltrano::recordmanager
