/*
 * Exercises RecordManager through its single Call entry point. Each call passes an operation code,
 * a position block, a data buffer with an in/out length, a key buffer with its length and a key
 * number that some operations read as a mode. The fixture's helpers pad file names with NULs to a
 * 255-byte key buffer and hide that calling convention, so each test reads as create, open,
 * insert, step and close. Several tests reopen a file through a second RecordManager to check that
 * what one instance reports is also what the file holds.
 */
#include "platform/recordmanager/record_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/recordmanager/file_spec.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::recordmanager {
namespace {

using Block = std::array<uint8_t, kPositionBlockSize>;
using Bytes = std::vector<uint8_t>;

// A 14-byte record file whose key 0 (bytes 3-8) allows no duplicates and
// whose key 1 (bytes 1-2 and 9-10) does.
FileSpec UniqueKeySpec(bool variable = false) {
  FileSpec spec;
  spec.record_length = 14;
  spec.page_size = 512;
  spec.file_flags = variable ? kFileVariableLength : 0;
  // Each key is a list of segments {position, length, flags}. Positions count from 1, so {3, 6}
  // covers record indices 2 to 7, and key 1's two segments are joined in order into one 4-byte
  // key.
  spec.keys = {{{3, 6, 0}}, {{1, 2, kKeyDuplicates | kKeySegmented}, {9, 2, kKeyDuplicates}}};
  return spec;
}

// Builds a record whose key 0 is five blanks then `sow` and whose key 1 is three zero bytes then
// `day`. Indices 2-6 are blanks, 7 is `sow`, 0-1 and 8 stay zero and 9 is `day`. For example,
// Record('1', 5) has key 0 "     1" and key 1 "\0\0\0\5". A `length` other than 14 gives a
// too-short or too-long record for the length checks.
Bytes Record(char sow, uint8_t day, size_t length = 14) {
  Bytes record(length, 0);
  for (int i = 2; i < 8; ++i) record[i] = ' ';
  record[7] = static_cast<uint8_t>(sow);
  record[9] = day;
  return record;
}

class RecordManagerTest : public ::testing::Test {
 protected:
  std::string PathOf(const char* name) { return (dir_ / name).string(); }

  // The spec is encoded into the fixed-size block that Create reads. The key-number slot carries
  // the create mode: kCreateNoReplace, or 0 to replace. The path is padded with NULs to the 255
  // bytes the key length claims.
  int16_t Create(const std::string& path, const FileSpec& spec, int8_t key_number = 0) {
    std::array<uint8_t, kFileSpecSize> bytes;
    EncodeFileSpec(spec, 0, {}, bytes);
    Block block{};
    uint32_t length = kFileSpecSize;
    std::string key = path;
    key.resize(255, '\0');
    return rm_.Call(kOpCreate, block.data(), bytes.data(), &length, key.data(), 255, key_number);
  }

  // The open mode travels in the key-number slot; on success the position block identifies the
  // open file for later calls.
  int16_t Open(Block& block, const std::string& path, int8_t mode = kModeNormal) {
    uint32_t length = 0;
    std::string key = path;
    key.resize(255, '\0');
    return rm_.Call(kOpOpen, block.data(), nullptr, &length, key.data(), 255, mode);
  }

  // A `key_length` below the key's size lets a test provoke kStatusKeyBufferTooShort. The first 8
  // bytes of the key buffer are handed back, which covers the 6-byte key 0 and the 4-byte key 1.
  int16_t Insert(Block& block, Bytes record, std::string* key_out = nullptr, int8_t key_number = 0,
                 uint8_t key_length = 255) {
    uint32_t length = static_cast<uint32_t>(record.size());
    std::array<char, 255> key{};
    const int16_t status = rm_.Call(kOpInsert, block.data(), record.data(), &length, key.data(), key_length, key_number);
    if (key_out != nullptr) *key_out = std::string(key.data(), 8);
    return status;
  }

  int16_t Close(Block& block) {
    uint32_t length = 0;
    return rm_.Call(kOpClose, block.data(), nullptr, &length, nullptr, 0, 0);
  }

  // Steps from the first record until a status other than Ok, which must be end of file. `length`
  // goes in as the buffer size and comes back as the record's length, so it is reset for every
  // call and the buffer is trimmed to it.
  std::vector<Bytes> ReadAll(Block& block) {
    std::vector<Bytes> records;
    uint16_t operation = kOpStepFirst;
    while (true) {
      Bytes buffer(100);
      uint32_t length = 100;
      const int16_t status = rm_.Call(operation, block.data(), buffer.data(), &length, nullptr, 0, 0);
      if (status != kStatusOk) {
        EXPECT_EQ(status, kStatusEndOfFile);
        return records;
      }
      buffer.resize(length);
      records.push_back(buffer);
      operation = kOpStepNext;
    }
  }

  testsupport::TempDir dir_;
  RecordManager rm_;
};

TEST_F(RecordManagerTest, CreatedFileTakesRecordsInOrderAndKeepsThemAcrossOpens) {
  const std::string path = PathOf("ottla.reg");
  ASSERT_EQ(Create(path, UniqueKeySpec()), kStatusOk);
  Block block{};
  ASSERT_EQ(Open(block, path), kStatusOk);
  // open_files counts the files open in this manager: one after the open and none after the close.
  EXPECT_EQ(rm_.open_files(), 1u);
  std::string key;
  ASSERT_EQ(Insert(block, Record('1', 5), &key), kStatusOk);
  EXPECT_EQ(key.substr(0, 6), "     1") << "the key buffer receives key 0";
  ASSERT_EQ(Insert(block, Record('2', 5), &key, 1), kStatusOk);
  EXPECT_EQ(key.substr(0, 4), std::string("\0\0\0\5", 4)) << "key 1 is its two segments in order";
  ASSERT_EQ(Close(block), kStatusOk);
  EXPECT_EQ(rm_.open_files(), 0u);
  // Closing clears the caller's position block to zeros.
  EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));

  RecordManager other;  // another program reading the same file
  Block read{};
  uint32_t length = 0;
  std::string name = path;
  name.resize(255, '\0');
  // A read-only open by an independent manager shows the inserted records reached the file;
  // StepFirst returns the first inserted record at its 14-byte length.
  ASSERT_EQ(other.Call(kOpOpen, read.data(), nullptr, &length, name.data(), 255, kModeReadOnly), kStatusOk);
  Bytes buffer(100);
  length = 100;
  ASSERT_EQ(other.Call(kOpStepFirst, read.data(), buffer.data(), &length, nullptr, 0, 0), kStatusOk);
  EXPECT_EQ(length, 14u);
  buffer.resize(14);
  EXPECT_EQ(buffer, Record('1', 5));
}

TEST_F(RecordManagerTest, StatReturnsTheSpecificationThatCreateTakes) {
  const std::string original = PathOf("terminal.reg");
  ASSERT_EQ(Create(original, UniqueKeySpec(true)), kStatusOk);
  Block block{};
  ASSERT_EQ(Open(block, original), kStatusOk);
  ASSERT_EQ(Insert(block, Record('1', 5)), kStatusOk);
  ASSERT_EQ(Insert(block, Record('2', 5, 20)), kStatusOk);

  std::array<uint8_t, kFileSpecSize> spec;
  // Filled with marker bytes so the checks below show what Stat wrote; the extension name must
  // come back as all NULs.
  spec.fill(0xEE);
  std::array<char, kExtensionNameSize> extension;
  extension.fill('x');
  uint32_t length = kFileSpecSize;
  ASSERT_EQ(rm_.Call(kOpStat, block.data(), spec.data(), &length, extension.data(), kExtensionNameSize, 0),
            kStatusOk);
  // 16 bytes for the file plus 16 for each key segment: one for key 0 and two for key 1. The
  // record length sits at offset 0.
  EXPECT_EQ(length, 16u + 3 * 16u);
  EXPECT_EQ(LoadLeU16(spec.data()), 14);
  EXPECT_EQ(LoadLeU16(spec.data() + 4), 2);
  EXPECT_EQ(LoadLeU32(spec.data() + 6), 2u) << "record count";
  EXPECT_EQ(LoadLeU32(spec.data() + 16 + 6), 2u) << "distinct values of key 0";
  // Both records have day 5 and zero bytes elsewhere in key 1, so key 1 holds one distinct value
  // against two for key 0.
  EXPECT_EQ(LoadLeU32(spec.data() + 32 + 6), 1u) << "distinct values of key 1";
  EXPECT_TRUE(std::all_of(extension.begin(), extension.end(), [](char c) { return c == 0; }));

  // The specification makes an empty file of the same definition.
  const std::string clone = PathOf("clone.reg");
  length = kFileSpecSize;
  std::string key = clone;
  key.resize(255, '\0');
  // The Stat output, counts included, is handed straight back to Create, and the clone must still
  // come out empty.
  ASSERT_EQ(rm_.Call(kOpCreate, block.data(), spec.data(), &length, key.data(), 255, 0), kStatusOk);
  Block cloned{};
  ASSERT_EQ(Open(cloned, clone), kStatusOk);
  EXPECT_TRUE(ReadAll(cloned).empty());
  EXPECT_EQ(Insert(cloned, Record('1', 5, 13)), kStatusDataBufferLength) << "still variable, fixed part 14";
  EXPECT_EQ(Insert(cloned, Record('1', 5, 30)), kStatusOk);
  EXPECT_EQ(Insert(cloned, Record('1', 6)), kStatusDuplicateKey) << "key 0 still unique";
}

TEST_F(RecordManagerTest, InsertRefusesWhatTheFileCannotTake) {
  const std::string path = PathOf("fixed.reg");
  ASSERT_EQ(Create(path, UniqueKeySpec()), kStatusOk);
  Block block{};
  ASSERT_EQ(Open(block, path), kStatusOk);
  ASSERT_EQ(Insert(block, Record('1', 5)), kStatusOk);
  struct Case {
    const char* name;
    Bytes record;
    int8_t key_number;
    uint8_t key_length;
    int16_t status;
  };
  // Every case follows the stored Record('1', 5), so Record('1', 9) collides on the unique key 0,
  // and key number 2 is one past the two keys.
  const Case cases[] = {
      {"shorter than the record length", Record('2', 5, 13), 0, 255, kStatusDataBufferLength},
      {"longer than a fixed record", Record('2', 5, 15), 0, 255, kStatusDataBufferLength},
      {"duplicate in a unique key", Record('1', 9), 0, 255, kStatusDuplicateKey},
      {"key number past the keys", Record('2', 5), 2, 255, kStatusInvalidKeyNumber},
      {"negative key number", Record('2', 5), -1, 255, kStatusInvalidKeyNumber},
      {"key buffer shorter than the key", Record('2', 5), 0, 5, kStatusKeyBufferTooShort},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Insert(block, c.record, nullptr, c.key_number, c.key_length), c.status) << c.name;
  }
  EXPECT_EQ(Insert(block, Record('2', 5)), kStatusOk) << "duplicates allowed in key 1";
  EXPECT_EQ(ReadAll(block), (std::vector<Bytes>{Record('1', 5), Record('2', 5)})) << "refused records left no trace";
  Close(block);

  Block read_only{};
  ASSERT_EQ(Open(read_only, path, kModeReadOnly), kStatusOk);
  // A read-only open refuses inserts with access denied, even for a record that is otherwise
  // acceptable.
  EXPECT_EQ(Insert(read_only, Record('3', 5)), kStatusAccessDenied);
}

TEST_F(RecordManagerTest, OpenTellsWhyAFileCannotBeOpened) {
  testsupport::WriteFileBytes(dir_ / "text.reg", "not a record-manager file, just some text\n");
  std::filesystem::create_directory(dir_ / "folder.reg");
  struct Case {
    std::string path;
    int8_t mode;
    int16_t status;
  };
  // The -4 mode on the text file yields kStatusIncompatibleMode rather than kStatusNotARecordFile,
  // so the mode is judged before the file's contents. A folder and an empty name both count as
  // invalid names, while a missing folder is reported like a missing file.
  const Case cases[] = {
      {PathOf("missing.reg"), kModeNormal, kStatusFileNotFound},
      {PathOf("missing") + "/x.reg", kModeNormal, kStatusFileNotFound},
      {PathOf("text.reg"), kModeNormal, kStatusNotARecordFile},
      {PathOf("folder.reg"), kModeNormal, kStatusInvalidFileName},
      {"", kModeNormal, kStatusInvalidFileName},
      {PathOf("text.reg"), -4, kStatusIncompatibleMode},
  };
  for (const Case& c : cases) {
    Block block{};
    EXPECT_EQ(Open(block, c.path, c.mode), c.status) << c.path;
  }
  // No failed open leaves a file counted as open.
  EXPECT_EQ(rm_.open_files(), 0u);
}

TEST_F(RecordManagerTest, BackslashesSeparateFoldersAndTrailingBlanksEndThePath) {
  std::filesystem::create_directory(dir_ / "REG_FIL");
  // The backslash is taken as a folder separator, so the file lands inside REG_FIL; on the open,
  // trailing blanks are dropped before the lookup.
  ASSERT_EQ(Create(PathOf("REG_FIL") + "\\ottla.reg", UniqueKeySpec()), kStatusOk);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "REG_FIL" / "ottla.reg"));
  Block block{};
  EXPECT_EQ(Open(block, PathOf("REG_FIL") + "\\ottla.reg   "), kStatusOk);
}

TEST_F(RecordManagerTest, CallsWithoutAnOpenFileAreRefused) {
  Block never_opened{};
  uint32_t length = kFileSpecSize;
  std::array<uint8_t, kFileSpecSize> data{};
  std::array<char, 255> key{};
  // An all-zero position block is not an open file for any operation that needs one.
  for (uint16_t operation : {kOpClose, kOpInsert, kOpStat, kOpStepFirst, kOpStepNext}) {
    EXPECT_EQ(rm_.Call(operation, never_opened.data(), data.data(), &length, key.data(), 255, 0), kStatusFileNotOpen)
        << operation;
  }
  const std::string path = PathOf("a.reg");
  ASSERT_EQ(Create(path, UniqueKeySpec()), kStatusOk);
  Block block{};
  ASSERT_EQ(Open(block, path), kStatusOk);
  // A byte copy of the block taken while the file is open becomes stale once the original is
  // closed.
  Block copy = block;
  ASSERT_EQ(Close(block), kStatusOk);
  EXPECT_EQ(Close(copy), kStatusFileNotOpen) << "a handle is not reused after its close";
  // An unknown operation code is reported as such even with a closed block, so the code is judged
  // before the block.
  EXPECT_EQ(rm_.Call(99, block.data(), data.data(), &length, key.data(), 255, 0), kStatusInvalidOperation);
}

TEST_F(RecordManagerTest, CreateReplacesOnlyWhenAsked) {
  const std::string path = PathOf("c.reg");
  ASSERT_EQ(Create(path, UniqueKeySpec()), kStatusOk);
  Block block{};
  ASSERT_EQ(Open(block, path), kStatusOk);
  ASSERT_EQ(Insert(block, Record('1', 5)), kStatusOk);
  Close(block);

  // The create mode rides in the key-number slot; kCreateNoReplace keeps the existing file and its
  // one record.
  EXPECT_EQ(Create(path, UniqueKeySpec(), kCreateNoReplace), kStatusFileAlreadyExists);
  ASSERT_EQ(Open(block, path), kStatusOk);
  EXPECT_EQ(ReadAll(block).size(), 1u);
  Close(block);

  // Mode 0 replaces the file, which leaves it empty.
  ASSERT_EQ(Create(path, UniqueKeySpec()), kStatusOk);
  ASSERT_EQ(Open(block, path), kStatusOk);
  EXPECT_TRUE(ReadAll(block).empty());
  Close(block);

  // A missing folder is a create I/O error, and a page size of 100 is refused with its own status.
  EXPECT_EQ(Create(PathOf("no-such-folder") + "/c.reg", UniqueKeySpec()), kStatusCreateIoError);
  FileSpec bad = UniqueKeySpec();
  bad.page_size = 100;
  EXPECT_EQ(Create(PathOf("bad.reg"), bad), kStatusPageSize);
  std::vector<std::string> names;
  // Only c.reg may remain: neither failed create leaves a file or temporary behind in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"c.reg"}) << "no half-made files left";
}

TEST_F(RecordManagerTest, StatNeedsRoomForTheSpecificationAndTheExtensionName) {
  const std::string path = PathOf("s.reg");
  ASSERT_EQ(Create(path, UniqueKeySpec()), kStatusOk);
  Block block{};
  ASSERT_EQ(Open(block, path), kStatusOk);
  std::array<uint8_t, kFileSpecSize> spec{};
  std::array<char, kExtensionNameSize> extension{};
  // 40 is below the 64 bytes this file's specification takes; the second call then passes a
  // 10-byte key buffer, below kExtensionNameSize.
  uint32_t length = 40;
  EXPECT_EQ(rm_.Call(kOpStat, block.data(), spec.data(), &length, extension.data(), kExtensionNameSize, 0),
            kStatusDataBufferLength);
  length = kFileSpecSize;
  EXPECT_EQ(rm_.Call(kOpStat, block.data(), spec.data(), &length, extension.data(), 10, 0),
            kStatusKeyBufferTooShort);
}

}  // namespace
}  // namespace veltrano::recordmanager

namespace veltrano::recordmanager {
namespace {

TEST_F(RecordManagerTest, TransactionsWriteTheirInsertsTogetherOrNotAtAll) {
  const std::string first = PathOf("first.reg");
  const std::string second = PathOf("second.reg");
  ASSERT_EQ(Create(first, UniqueKeySpec()), kStatusOk);
  ASSERT_EQ(Create(second, UniqueKeySpec(true)), kStatusOk);
  Block a{}, b{}, none{};
  ASSERT_EQ(Open(a, first), kStatusOk);
  ASSERT_EQ(Open(b, second), kStatusOk);
  uint32_t length = 0;
  // Transaction operations get a position block that was never opened, since they act on the
  // manager rather than on one file.
  auto call = [&](uint16_t operation) { return rm_.Call(operation, none.data(), nullptr, &length, nullptr, 0, 0); };

  EXPECT_EQ(call(kOpEndTransaction), kStatusNoTransaction);
  EXPECT_EQ(call(kOpAbortTransaction), kStatusNoTransaction);
  ASSERT_EQ(call(kOpBeginTransaction), kStatusOk);
  EXPECT_EQ(call(kOpBeginTransaction), kStatusTransactionActive);
  ASSERT_EQ(Insert(a, Record('1', 5)), kStatusOk);
  ASSERT_EQ(Insert(b, Record('1', 5, 20)), kStatusOk);
  EXPECT_EQ(Close(a), kStatusNotInTransaction) << "written in the open transaction";
  // Abort undoes the inserts in both files.
  ASSERT_EQ(call(kOpAbortTransaction), kStatusOk);
  EXPECT_TRUE(ReadAll(a).empty());
  EXPECT_TRUE(ReadAll(b).empty());

  ASSERT_EQ(call(kOpBeginTransaction), kStatusOk);
  ASSERT_EQ(Insert(a, Record('1', 5)), kStatusOk);
  EXPECT_EQ(Insert(a, Record('1', 6)), kStatusDuplicateKey) << "refused, the transaction goes on";
  ASSERT_EQ(Insert(b, Record('2', 5, 20)), kStatusOk);
  // End keeps what the transaction wrote: one record in first and only the later record in second.
  ASSERT_EQ(call(kOpEndTransaction), kStatusOk);

  RecordManager other;
  Block read{};
  std::string key = first;
  key.resize(255, '\0');
  // A separate manager finds exactly one record in first, so End wrote it to the file.
  ASSERT_EQ(other.Call(kOpOpen, read.data(), nullptr, &length, key.data(), 255, kModeReadOnly), kStatusOk);
  Bytes buffer(100);
  length = 100;
  EXPECT_EQ(other.Call(kOpStepFirst, read.data(), buffer.data(), &length, nullptr, 0, 0), kStatusOk);
  EXPECT_EQ(other.Call(kOpStepNext, read.data(), buffer.data(), &length, nullptr, 0, 0), kStatusEndOfFile);
  EXPECT_EQ(ReadAll(b), std::vector<Bytes>{Record('2', 5, 20)});
  // Once the transaction has ended, the file may close.
  EXPECT_EQ(Close(a), kStatusOk);
}

}  // namespace
}  // namespace veltrano::recordmanager
