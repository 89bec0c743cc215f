/*
 * Checks that each SowRecord accessor reads its own offset in a hand-built record and that setters
 * leave unmapped bytes as they were. It then checks that DataFileSet writes a sow to the slot its
 * file number names, and creates a sow in both file and table or in neither. The write tests open
 * a two-sow Soer.dat with a 12-byte header, through a file system whose Soer.dat writes fail while
 * fail_ is true.
 */
#include "handheld/datastore/sow_record.h"

#include <gtest/gtest.h>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/write_fault_file_system.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
namespace fs = std::filesystem;

TEST(SowRecordTest, EveryFieldSitsAtItsOffset) {
  Bytes b = SowBytes(7, "4711");
  StoreLe16(&b[4], 9000);
  std::copy_n("A12", 3, b.begin() + 6);
  std::copy_n("LY", 2, b.begin() + 21);
  b[27] = 0xF6;  // -10
  StoreLe32(&b[28], -120034);
  StoreLe16(&b[32], 105);
  StoreLe16(&b[34], 8700);
  StoreLe16(&b[36], 4);
  StoreLe16(&b[38], 12345);
  // Bytes 40 and 64 have no accessor; they carry markers so the setter checks below can show they
  // survive.
  b[40] = 0xAA;
  std::copy_n("12", 2, b.begin() + 44);
  b[49] = 5;
  StoreLe16(&b[50], 3);
  StoreLe16(&b[52], 9100);
  StoreLe16(&b[54], 9200);
  std::copy_n("M-1", 3, b.begin() + 56);
  b[63] = 0x05;
  b[64] = 0xBB;
  std::copy_n("DK12345678901", 13, b.begin() + 66);
  std::copy_n("ABCDEFGHIJKLMNOPQRST", 20, b.begin() + 80);  // brim-full, no terminator

  const SowRecord s = SowRecord::FromBytes(b);
  EXPECT_EQ(s.file_number(), 7);
  EXPECT_EQ(s.entry_day(), 9000);
  EXPECT_EQ(s.entry_pen(), "A12");
  EXPECT_EQ(s.number(), "4711");
  EXPECT_EQ(s.breed(), "LY");
  EXPECT_EQ(s.piglets_with_sow(), -10);
  EXPECT_EQ(s.transponder(), -120034);
  EXPECT_EQ(s.index(), 105);
  EXPECT_EQ(s.birth_day(), 8700);
  EXPECT_EQ(s.litter(), 4);
  EXPECT_EQ(s.farm(), 12345);
  EXPECT_EQ(s.current_pen(), "12");
  EXPECT_EQ(s.parity(), 5);
  EXPECT_EQ(s.status(), kStatusFarrowed);
  EXPECT_EQ(s.status_day(), 9100);
  EXPECT_EQ(s.deadline_day(), 9200);
  EXPECT_EQ(s.ear_tag(), "M-1");
  EXPECT_EQ(s.marks(), kSowMustBeCulled | kSowPregnancyNegative);
  EXPECT_EQ(s.dyr_id(), "DK12345678901");
  EXPECT_EQ(s.text_transponder(), "ABCDEFGHIJKLMNOPQRST");

  // Writing a shorter text tag clears the rest; the desktop's bytes stay.
  SowRecord copy = s;
  copy.set_text_transponder("XYZ");
  EXPECT_EQ(copy.text_transponder(), "XYZ");
  // Byte 99, the last of the 20-byte field at 80, held 'T' and must now be zero.
  EXPECT_EQ(copy.bytes()[99], 0);
  EXPECT_EQ(copy.bytes()[40], 0xAA);
  EXPECT_EQ(copy.bytes()[64], 0xBB);
  copy.set_text_transponder("ABCDEFGHIJKLMNOPQRSTUV");  // longer than the field: its 20 bytes
  EXPECT_EQ(copy.text_transponder(), "ABCDEFGHIJKLMNOPQRST");
}

class SowWriteTest : public ::testing::Test {
 protected:
  SowWriteTest() : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(Data());
    // Header of base 2, added 0 and generation 1, followed by the two records with file numbers 1
    // and 2.
    Bytes soer = HeaderBytes(2, 0, 1);
    Append(soer, SowBytes(1, "5"));
    Append(soer, SowBytes(2, "7"));
    WriteFile(Data() / "Soer.dat", soer);
    WriteFile(Data() / "Herdwise.dat", SettingsBytes());
    EXPECT_TRUE(set_.OpenDataFiles());
  }
  fs::path Data() const { return root_ / "My Documents"; }
  Bytes Soer() const { return ReadFile(Data() / "Soer.dat"); }

  fs::path root_;
  bool fail_ = false;
  WriteFaultFileSystem faulty_{"Soer.dat", &fail_};
  ScriptedPrompts prompts_;
  // Declared after faulty_ and prompts_, so those are constructed before set_ takes references to
  // them.
  DataFileSet set_{DeviceRoot{root_}, faulty_, prompts_};
};

TEST_F(SowWriteTest, WriteSowGoesToTheRecordsFileNumber) {
  SowRecord sow = set_.sow_table().at(1);
  sow.set_current_pen("33");
  ASSERT_TRUE(set_.WriteSow(sow).ok());
  // Index 1 in sort order is sow 7, file number 2, so its pen starts at 12 header bytes + 100 for
  // record 1 + 44.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&Soer()[12 + 100 + 44])), "33");

  SowRecord stray = sow;
  // File number 3 lies past the two stored records and 0 below the 1-based range; both writes fail
  // and the file keeps its 212 bytes.
  stray.set_file_number(3);
  EXPECT_FALSE(set_.WriteSow(stray).ok());
  stray.set_file_number(0);
  EXPECT_FALSE(set_.WriteSow(stray).ok());
  EXPECT_EQ(Soer().size(), 12u + 200);
}

TEST_F(SowWriteTest, CreateSowAppendsAndInsertsOrNeither) {
  SowRecord sow;
  sow.set_number("6");
  // Returns 1, between sows 5 and 7.
  const int index = set_.sow_table().FindSowIndex("6");
  fail_ = true;
  EXPECT_FALSE(set_.CreateSow(index, sow).ok());
  EXPECT_EQ(set_.sow_table().size(), 2);
  // The failed write leaves both the sorted table and the header's added count untouched.
  EXPECT_EQ(set_.header(DataFileId::kSoer).added_count, 0);
  fail_ = false;
  ASSERT_TRUE(set_.CreateSow(index, sow).ok());
  EXPECT_EQ(set_.sow_table().at(1).number(), "6");
  // The new record takes file number 3, the slot after the two stored ones.
  EXPECT_EQ(set_.sow_table().at(1).file_number(), 3);
  const Bytes soer = Soer();
  // Offset 4 is the header's added count, and 12 + 200 is where the third record's file number
  // starts.
  EXPECT_EQ(Le32At(soer, 4), 1);
  EXPECT_EQ(Le16At(soer, 12 + 200), 3);
}

}  // namespace
}  // namespace veltrano::trugo
