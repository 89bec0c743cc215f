/*
 * Checks how station records of each feeding system store typed values. A table of one-field
 * edits, each applied to an all-zero record, must leave given bytes at the field's offset and set
 * exactly the field's change bit. Further tests cover the out-mark rule, the ration floor,
 * blank-record defaults, reading and writing through in-memory record files, and the consistency
 * of the layout tables.
 */
#include "handheld/feeding/stations/station_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "handheld/feeding/common/memory_record_files.h"

namespace veltrano::trugo {
namespace {

// One edit of one field: typed value, the bytes it must leave at the
// field's offset, and the change bits afterwards (the record starts blank
// with no bits).
struct EditCase {
  const char* name;
  StationSystem system;
  int field;
  int32_t value;
  int offset;
  std::vector<uint8_t> stored;
  // In every case below the expected bits equal 1 << field, so field 17 gives 0x20000.
  uint32_t bits;
};

class StationFieldEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(StationFieldEdits, StoresTheClampedValueAndSetsTheFieldsBit) {
  const EditCase& c = GetParam();
  // Building from zero bytes of the layout's full size, rather than with the blank constructor,
  // avoids the blank records' nonzero defaults, so the only change bit afterwards is the one Set
  // raises.
  StationRecord record = StationRecord::FromBytes(c.system, std::vector<uint8_t>(LayoutOf(c.system).size, 0));
  record.Set(c.field, c.value);
  const auto bytes = record.bytes();
  // Only the field's own bytes are compared; multi-byte values are little-endian, so 300 is stored
  // as 0x2C, 0x01.
  EXPECT_EQ(
      std::vector<uint8_t>(bytes.begin() + c.offset, bytes.begin() + c.offset + static_cast<int>(c.stored.size())),
      c.stored);
  EXPECT_EQ(record.change_bits(), c.bits);
}

// The expected bytes show the clamping: 41 becomes 40, -150 becomes 0x9D (-99 as a signed byte),
// 2500 becomes 2000 (0x07D0), 1200 becomes 999 and -300 becomes 0xFF9C (-100), while in-range
// values such as ManneBck's 16800 are kept.
const EditCase kEdits[] = {
    // Trans.dat
    {"TransStationAboveLimit", StationSystem::kTrans, 2, 41, 3, {40}, 0x0004},
    {"TransStationNegative", StationSystem::kTrans, 2, -3, 3, {0}, 0x0004},
    {"TransPlan12", StationSystem::kTrans, 4, 12, 4, {9}, 0x0010},
    {"TransDeviationBelowLimit", StationSystem::kTrans, 5, -150, 5, {0x9D}, 0x0020},
    {"TransOutMark", StationSystem::kTrans, 9, 3, 7, {3}, 0x0200},
    {"TransInStation", StationSystem::kTrans, 1, 1, 2, {1}, 0x0002},
    {"TransCurveDay", StationSystem::kTrans, 3, 300, 8, {0x2C, 0x01}, 0x0008},
    // PTrans.dat: the gilt editor's station range
    {"GiltStationAboveLimit", StationSystem::kTransGilt, 2, 30, 3, {24}, 0x0004},
    // SoData.dat: the field numbers are the change-bit numbers
    {"Dm5020Group", StationSystem::kDm5020, 10, 120, 3, {99}, 0x0400},
    {"Dm5020PenLimit", StationSystem::kDm5020, 3, 2500, 10, {0xD0, 0x07}, 0x0008},
    // FunkiSow.dat
    {"FunkiPen", StationSystem::kFunki, 1, 1200, 7, {0xE7, 0x03}, 0x02},
    // Nedap.dat (four bytes of change bits)
    {"NedapGroup", StationSystem::kNedap, 2, 150, 6, {99}, 0x0004},
    {"NedapDd", StationSystem::kNedap, 7, 40, 11, {31}, 0x0080},
    {"NedapV2", StationSystem::kNedap, 10, 1, 14, {1}, 0x0400},
    {"NedapLocked", StationSystem::kNedap, 11, 1, 16, {1}, 0x0800},
    {"NedapF1Today", StationSystem::kNedap, 15, 35, 19, {35, 0}, 0x8000},
    {"NedapF3Calculated", StationSystem::kNedap, 14, 12, 33, {12, 0}, 0x4000},
    // BigDutch.dat
    {"BigDutchmanMix", StationSystem::kBigDutchman, 3, 5, 5, {2}, 0x0008},
    {"BigDutchmanKorLow", StationSystem::kBigDutchman, 5, -300, 7, {0x9C, 0xFF}, 0x0020},
    {"BigDutchmanSection", StationSystem::kBigDutchman, 7, 30, 11, {24}, 0x0080},
    {"BigDutchmanTimeFactor", StationSystem::kBigDutchman, 11, 255, 15, {255}, 0x0800},
    // Schauer.dat
    {"SchauerCurve", StationSystem::kSchauer, 2, 21, 3, {20}, 0x0004},
    {"SchauerKor", StationSystem::kSchauer, 3, 250, 4, {200, 0}, 0x0008},
    {"SchauerInStation", StationSystem::kSchauer, 8, 1, 11, {1}, 0x0100},
    // ManneBck.dat
    {"ManneBckStatus", StationSystem::kManneBck, 1, 12, 4, {9}, 0x0002},
    {"ManneBckDate", StationSystem::kManneBck, 4, 16800, 7, {0xA0, 0x41}, 0x0010},
    {"ManneBckDeviationFeed2", StationSystem::kManneBck, 11, -120, 19, {0x9D}, 0x0800},
    {"ManneBckDaysFeed3", StationSystem::kManneBck, 17, 100, 28, {99}, 0x20000},
    // Velos.dat
    {"VelosGroup", StationSystem::kVelos, 1, 1000, 4, {0xE7, 0x03}, 0x0002},
    {"VelosCondition", StationSystem::kVelos, 3, 7, 8, {4, 0}, 0x0008},
    {"VelosType", StationSystem::kVelos, 6, 2, 13, {2, 0}, 0x0040},
    {"VelosF2Today", StationSystem::kVelos, 18, 44, 26, {44, 0}, 0x40000},
};

// Each case runs under its own name, so the names must stay unique and be valid test identifiers.
INSTANTIATE_TEST_SUITE_P(AllSystems, StationFieldEdits, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StationRecord, SwitchingTheStationOnClearsTheOutMark) {
  // Setting field 1 to 1 must zero field 9, while setting it to 0 must leave field 9 as it was.
  StationRecord r = StationRecord::FromBytes(StationSystem::kTrans, std::vector<uint8_t>(24, 0));
  r.Set(9, 5);
  r.Set(1, 1);
  EXPECT_EQ(r.Get(9), 0);
  r.Set(9, 5);
  r.Set(1, 0);
  EXPECT_EQ(r.Get(9), 5);
}

TEST(StationRecord, RationIsNeverNegative) {
  StationRecord r(StationSystem::kTrans);
  // A negative ration is stored as 0; 3.25 then lands as the float 0x40500000 in little-endian
  // order at bytes 12 to 15, and only bit 6 is set.
  r.SetFloat(6, -2.5f);
  EXPECT_EQ(r.GetFloat(6), 0.0f);
  r.SetFloat(6, 3.25f);
  EXPECT_EQ(r.GetFloat(6), 3.25f);
  const auto b = r.bytes();
  EXPECT_THAT(std::vector<uint8_t>(b.begin() + 12, b.begin() + 16), ::testing::ElementsAre(0x00, 0x00, 0x50, 0x40));
  EXPECT_EQ(r.change_bits(), 0x40u);
}

TEST(StationRecord, BlankRecordsCarryTheNoRecordValues) {
  // A blank kTrans record reads -1 in field 1 and a blank kDm5020 record in field 3; Funki's
  // 16-bit field at offset 7 is 0xFFFF, the Big Dutchman blank has 1 at bytes 5, 11 and 12, and
  // the other four systems are all zero.
  EXPECT_EQ(StationRecord(StationSystem::kTrans).Get(1), -1);
  EXPECT_EQ(StationRecord(StationSystem::kDm5020).Get(3), -1);
  const StationRecord funki(StationSystem::kFunki);
  EXPECT_EQ(funki.bytes()[7], 0xFF);
  EXPECT_EQ(funki.bytes()[8], 0xFF);
  const StationRecord bd(StationSystem::kBigDutchman);
  for (size_t k = 0; k < bd.bytes().size(); ++k) EXPECT_EQ(bd.bytes()[k], (k == 5 || k == 11 || k == 12) ? 1 : 0) << k;
  for (StationSystem s :
       {StationSystem::kNedap, StationSystem::kSchauer, StationSystem::kManneBck, StationSystem::kVelos}) {
    const StationRecord blank(s);
    for (uint8_t b : blank.bytes()) EXPECT_EQ(b, 0);
  }
}

TEST(StationRecord, ReadsBeyondTheFileGiveTheBlankRecordAndWritesKeepUnknownBytes) {
  MemoryRecordFiles files;
  std::vector<uint8_t> stored(24);
  for (size_t k = 0; k < stored.size(); ++k) stored[k] = static_cast<uint8_t>(0x10 + k);
  // The 0x10 + k bytes let the test check that the write keeps them; the first two, the change
  // bits, start at zero.
  stored[0] = stored[1] = 0;
  files.AddFile(DataFileId::kTrans, 24, {stored});

  // Record 5 lies past the one stored record and must come back as the blank record, not as an
  // error.
  auto beyond = ReadStationRecord(files, StationSystem::kTrans, 5);
  ASSERT_TRUE(beyond.ok());
  EXPECT_EQ(beyond->Get(1), -1);

  auto first = ReadStationRecord(files, StationSystem::kTrans, 0);
  ASSERT_TRUE(first.ok());
  first->Set(2, 7);
  ASSERT_TRUE(WriteStationRecord(files, *first, 0).ok());
  // After field 2 is set, the written record differs only in its change bits (bit 2, 0x04) and in
  // byte 3.
  std::vector<uint8_t> expected = stored;
  expected[0] = 0x04;
  expected[3] = 7;
  EXPECT_EQ(files.Record(DataFileId::kTrans, 0), expected);
}

TEST(StationRecord, EveryNumberedFieldLiesInsideItsRecordAndHasItsOwnBit) {
  // Walks the enum values 0 to kVelos: fields must start after the change-bit bytes and end inside
  // the record, and each numbered field needs a bit that fits and is not shared; number 0 marks an
  // unnumbered field.
  for (int s = 0; s <= static_cast<int>(StationSystem::kVelos); ++s) {
    const StationLayout& layout = LayoutOf(static_cast<StationSystem>(s));
    SCOPED_TRACE(s);
    uint64_t seen = 0;
    for (const StationField& f : layout.fields) {
      EXPECT_GE(f.offset, layout.change_bits_size);
      EXPECT_LE(f.offset + FieldSize(f.type), layout.size);
      if (f.number == 0) continue;
      EXPECT_LT(f.number, layout.change_bits_size * 8);
      EXPECT_EQ(seen & (uint64_t{1} << f.number), 0u) << f.number;
      seen |= uint64_t{1} << f.number;
    }
  }
}

}  // namespace
}  // namespace veltrano::trugo
