/*
 * Tests TFileSlotTable against the real record manager, with each operation recorded in call
 * order. Each test runs in a temporary current folder that holds the registration templates under
 * REG_FIL and an empty data folder. The tests cover the clone of a missing registration file and
 * the direct open of an existing one. They also cover the refusal to clone into the template
 * folder, a missing template, paths too long for their buffer, the fifty-slot limit, failed opens
 * and inserts.
 */
#include "farrowimport/file_slot_table.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/recordmanager/file_spec.h"
#include "testing/farrowingdb/farrowing_db.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::brovik {
namespace {

namespace fs = std::filesystem;
namespace rm = recordmanager;

// The real record manager, with every call counted by operation.
class CountingRecordManager : public rm::RecordManagerCall {
 public:
  int16_t Call(uint16_t operation, uint8_t* position_block, void* data, uint32_t* data_length, void* key,
               uint8_t key_length, int8_t key_number) override {
    // Records the operation before forwarding it, so failed calls show in the sequence too.
    calls.push_back(operation);
    return manager.Call(operation, position_block, data, data_length, key, key_length, key_number);
  }
  rm::RecordManager manager;
  std::vector<uint16_t> calls;
};

// Runs in a fresh current folder holding REG_FIL/ with both templates and
// an empty folder data/.
class FileSlotTableTest : public ::testing::Test {
 protected:
  FileSlotTableTest()
      : cwd_(dir_.path()), log_(dir_ / "brovik.log"), slots_(rm_, box_, log_) {
    // REG_FIL serves the tests both as the template folder and as a registration folder.
    EXPECT_TRUE(farrowingdb::WriteRegistrationTemplates(dir_ / "REG_FIL").ok());
    fs::create_directory(dir_ / "data");
  }

  std::array<uint8_t, rm::kFileSpecSize> StatOf(int slot) {
    std::array<uint8_t, rm::kFileSpecSize> spec{};
    std::array<uint8_t, rm::kExtensionNameSize> name{};
    // BtrStat needs the spec's room in data_length before the call.
    slots_.data_length = rm::kFileSpecSize;
    slots_.BtrStat(slot, spec.data(), name.data());
    EXPECT_EQ(slots_.last_status, 0);
    return spec;
  }

  testsupport::TempDir dir_;
  farrowingdb::ScopedCurrentPath cwd_;
  CountingRecordManager rm_;
  farrowingdb::RecordingErrorBox box_;
  ImportLog log_;
  TFileSlotTable slots_;
};

TEST_F(FileSlotTableTest, MissingRegistrationFileIsClonedFromItsTemplateAndOpened) {
  // A folder other than the template folder, so the missing file is cloned.
  slots_.registration_directory = (dir_ / "data").string() + "/";
  const int slot = slots_.OpenRegFile("terminal.reg");
  ASSERT_EQ(slot, 0);
  EXPECT_TRUE(slots_.IsOpen(0));
  EXPECT_TRUE(box_.boxes.empty());
  // The first open fails and leaves slot 0 free. The template then opens in slot 0 and is statted
  // and closed. The create uses slot 0's block, and the reopen takes slot 0 again.
  EXPECT_EQ(rm_.calls, (std::vector<uint16_t>{rm::kOpOpen, rm::kOpOpen, rm::kOpStat, rm::kOpClose, rm::kOpCreate,
                                              rm::kOpOpen}));
  // The clone has the definition but no records.
  EXPECT_EQ(farrowingdb::ReadRecords(dir_ / "data" / "terminal.reg")->size(), 0u);

  const int template_slot = slots_.BtrOpen("", ".\\REG_FIL\\terminal.reg", 0);
  // Slot 0 holds the clone, so the template goes to slot 1.
  ASSERT_EQ(template_slot, 1);
  EXPECT_EQ(StatOf(slot), StatOf(template_slot)) << "same definition as the template";
}

TEST_F(FileSlotTableTest, ExistingRegistrationFileIsOpenedDirectly) {
  // "REG_FIL/" differs from ".\\REG_FIL\\" as text, but ottla.reg exists there, so one open is
  // enough.
  slots_.registration_directory = "REG_FIL/";
  ASSERT_EQ(slots_.OpenRegFile("ottla.reg"), 0);
  EXPECT_EQ(rm_.calls, std::vector<uint16_t>{rm::kOpOpen});
  EXPECT_TRUE(box_.boxes.empty());
}

TEST_F(FileSlotTableTest, TemplateFolderAsRegistrationFolderIsNeverClonedInto) {
  // With the file gone, any clone attempt would show as extra calls.
  fs::remove(dir_ / "REG_FIL" / "ottla.reg");
  // Both spellings fold to the template folder.
  for (const char* folder : {".\\REG_FIL\\", ".\\reg_fil\\"}) {
    rm_.calls.clear();
    box_.boxes.clear();
    slots_.registration_directory = folder;
    EXPECT_EQ(slots_.OpenRegFile("ottla.reg"), -1) << folder;
    // The only open's not-found status is what remains.
    EXPECT_EQ(slots_.last_status, rm::kStatusFileNotFound);
    EXPECT_EQ(rm_.calls, std::vector<uint16_t>{rm::kOpOpen}) << "no clone was tried";
    EXPECT_EQ(box_.boxes, std::vector<std::string>{"Fejl|Filen: " + std::string(folder) +
                                                   "ottla.reg kunne ikke åbnes!"});
  }
  EXPECT_FALSE(fs::exists(dir_ / "REG_FIL" / "ottla.reg"));
}

TEST_F(FileSlotTableTest, MissingTemplateEndsInTheErrorBox) {
  // Without the template, the clone's first open fails, and the reopen then reports not found.
  fs::remove(dir_ / "REG_FIL" / "terminal.reg");
  slots_.registration_directory = (dir_ / "data").string() + "/";
  EXPECT_EQ(slots_.OpenRegFile("terminal.reg"), -1);
  EXPECT_EQ(box_.boxes.size(), 1u);
  EXPECT_FALSE(slots_.IsOpen(0));
  // Nothing was created in the data folder.
  EXPECT_FALSE(fs::exists(dir_ / "data" / "terminal.reg"));
}

TEST_F(FileSlotTableTest, PathWithoutRoomIsRefusedWithALogLineAndTheBox) {
  slots_.registration_directory = "/" + std::string(44, 'd') + "/";  // 46 + "terminal.reg" = 58
  EXPECT_EQ(slots_.OpenRegFile("terminal.reg"), -1);
  // Refused before any record-manager call.
  EXPECT_TRUE(rm_.calls.empty());
  EXPECT_EQ(box_.boxes.size(), 1u);
  EXPECT_EQ(testsupport::ReadFileBytes(dir_ / "brovik.log"),
            "Path too long (more than 54 characters): " + slots_.registration_directory + "terminal.reg\n");
  // Fits, so the record manager is reached; the open still fails because that folder does not
  // exist.
  slots_.registration_directory = "/" + std::string(39, 'd') + "/";  // 41 + 12 = 53: fits (and is missing)
  box_.boxes.clear();
  EXPECT_EQ(slots_.OpenRegFile("terminal.reg"), -1);
  EXPECT_FALSE(rm_.calls.empty());
}

TEST_F(FileSlotTableTest, FiftySlotsThenTheOpenFailsWithoutCallingTheRecordManager) {
  for (int expected = 0; expected < TFileSlotTable::kSlotCount; ++expected) {
    // The same file can fill every slot.
    ASSERT_EQ(slots_.BtrOpen("", "REG_FIL/ottla.reg", 0), expected);
    ASSERT_EQ(slots_.last_status, 0);
  }
  const size_t calls = rm_.calls.size();
  EXPECT_EQ(slots_.BtrOpen("", "REG_FIL/ottla.reg", 0), -1);
  EXPECT_EQ(slots_.last_status, rm::kStatusFileTableFull);
  // The full table is detected without a call.
  EXPECT_EQ(rm_.calls.size(), calls);
  slots_.registration_directory = "REG_FIL/";
  // OpenRegFile turns the full table into -1 and the box.
  EXPECT_EQ(slots_.OpenRegFile("ottla.reg"), -1);
  EXPECT_EQ(box_.boxes.size(), 1u);

  // Freeing a slot in the middle makes it the lowest free one.
  slots_.BtrClose(17);
  EXPECT_EQ(slots_.last_status, 0);
  EXPECT_FALSE(slots_.IsOpen(17));
  EXPECT_EQ(slots_.BtrOpen("", "REG_FIL/ottla.reg", 0), 17) << "the lowest free slot";
}

TEST_F(FileSlotTableTest, FailedOpenLeavesTheSlotFree) {
  // The failed open still returns slot 0, with the failure only in last_status.
  EXPECT_EQ(slots_.BtrOpen("", "data/none.reg", 0), 0);
  EXPECT_EQ(slots_.last_status, rm::kStatusFileNotFound);
  EXPECT_FALSE(slots_.IsOpen(0));
  EXPECT_EQ(slots_.BtrOpen("", "REG_FIL/ottla.reg", 0), 0);
  EXPECT_TRUE(slots_.IsOpen(0));
}

TEST_F(FileSlotTableTest, InsertReturnsTheKeyAndKeepsItsStatus) {
  slots_.registration_directory = "REG_FIL/";
  const int slot = slots_.OpenRegFile("ottla.reg");
  ASSERT_EQ(slot, 0);
  // 14 bytes; the key expected below is bytes 2 to 9 of this record.
  const std::array<uint8_t, 14> record = {0, 0, ' ', ' ', ' ', '1', '2', '3', 0x26, 0xC7, 0, 0, 0, 0};
  std::array<uint8_t, kKeyBufferLength> key{};
  slots_.data_length = 14;
  slots_.BtrInsert(slot, record.data(), key.data(), 0);
  EXPECT_EQ(slots_.last_status, 0);
  // The insert copies key 0's value into the key buffer.
  EXPECT_EQ(std::string(key.begin(), key.begin() + 8), "   123\x26\xC7");
  // One byte short of the length that succeeded; the refusal's status stays in last_status for the
  // caller.
  slots_.data_length = 13;
  slots_.BtrInsert(slot, record.data(), key.data(), 0);
  EXPECT_EQ(slots_.last_status, rm::kStatusDataBufferLength);
}

}  // namespace
}  // namespace veltrano::brovik
