/*
 * Builds 50-byte DM5020 pen records and 24-byte DM5020 sow records at fixed offsets in memory
 * files. The tests then check what the pen functions write back: counts, averages, sums and
 * statuses on entry and exit, refusals, created and pen bits, overflow and wrapping, range limits,
 * a failed write, and feeding changes. The Funki tests cover moves that count sows and the values
 * stored in a pen holding one sow.
 */
#include "handheld/feeding/pens/pen_moves.h"

#include <gtest/gtest.h>

#include "handheld/feeding/common/memory_record_files.h"
#include "handheld/feeding/pens/pen_lookup.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

// Mirrors the DM5020 pen fields; flags default to 0 so most cases can leave them out.
struct Pen {
  int16_t number;
  int8_t status;
  uint8_t sum;
  int8_t sows;
  int16_t average;
  uint16_t flags = 0;
};

// The offsets are those of dm5020_pen_layout: flags 0, status 2, sum 4, sows 31, average 32, pen
// 48.
std::vector<uint8_t> Dm5020PenBytes(const Pen& p) {
  std::vector<uint8_t> r(50, 0);
  StoreLe16(r.data() + 0, static_cast<int16_t>(p.flags));
  r[2] = static_cast<uint8_t>(p.status);
  r[4] = p.sum;
  r[31] = static_cast<uint8_t>(p.sows);
  StoreLe16(r.data() + 32, p.average);
  StoreLe16(r.data() + 48, p.number);
  return r;
}

// Reads from the file rather than from a copy, so it sees what Write stored.
Pen ReadPen(MemoryRecordFiles& files, int index) {
  const std::vector<uint8_t> r = files.Record(DataFileId::kStiData, index);
  return {LoadLe16(r.data() + 48),    static_cast<int8_t>(r[2]), r[4],
          static_cast<int8_t>(r[31]), LoadLe16(r.data() + 32),   static_cast<uint16_t>(LoadLe16(r.data()))};
}

// Places the change bits at byte 0, the count at 4, the pen at 10 and the day at 12.
StationRecord Sow(int16_t pen, int16_t day, int8_t count, uint16_t bits = 0) {
  std::vector<uint8_t> b(24, 0);
  StoreLe16(b.data(), static_cast<int16_t>(bits));
  b[4] = static_cast<uint8_t>(count);
  StoreLe16(b.data() + 10, pen);
  StoreLe16(b.data() + 12, day);
  return StationRecord::FromBytes(StationSystem::kDm5020, b);
}

int16_t PenOf(const StationRecord& s) { return static_cast<int16_t>(s.GetAt(10, FieldType::kInt16)); }

class MoveSowToPenTest : public ::testing::Test {
 protected:
  // Records go into the file in the order listed, so pens must be listed in ascending number for
  // the binary search.
  void Pens(std::initializer_list<Pen> pens) {
    std::vector<std::vector<uint8_t>> records;
    for (const Pen& p : pens) records.push_back(Dm5020PenBytes(p));
    files_.AddFile(DataFileId::kStiData, 50, records);
  }
  MemoryRecordFiles files_;
};

// An empty pen of status 3 gets 1 sow with average (0 x 0 + 120) / 1 = 120, sum 11, status 4 and
// changed flag 0x01. The sow had pen 0, not -1, so she gets only the pen bit 0x08.
TEST_F(MoveSowToPenTest, IntoAnEmptyPenWithStatus3) {
  Pens({{5, 3, 0, 0, 0}});
  StationRecord sow = Sow(0, 120, 11);
  ASSERT_TRUE(*MoveSowToPen(files_, sow, 5));
  const Pen p = ReadPen(files_, 0);
  EXPECT_EQ(p.sows, 1);
  EXPECT_EQ(p.average, 120);
  EXPECT_EQ(p.sum, 11);
  EXPECT_EQ(p.status, 4);
  EXPECT_EQ(p.flags, 0x01);
  EXPECT_EQ(PenOf(sow), 5);
  EXPECT_EQ(sow.change_bits(), 0x08u);
}

TEST_F(MoveSowToPenTest, LastSowOutOfAPenSetsItsEmptyStatus) {
  struct Case {
    int8_t status;
    uint8_t sum;  // before she leaves with her count of 4
    int8_t expected_status;
  };
  // Status 4 goes to 3. Status 20 goes to 16 when the sum falls to 0 and to 17 when 9 - 4 = 5
  // remains. Status 36 is not 4, so with a sum of 0 it also goes to 16.
  for (const Case& c : {Case{4, 4, 3}, Case{20, 4, 16}, Case{20, 9, 17}, Case{36, 4, 16}}) {
    SCOPED_TRACE(c.status);
    Pens({{7, c.status, c.sum, 1, 130}});
    StationRecord sow = Sow(7, 130, 4);
    ASSERT_TRUE(*MoveSowToPen(files_, sow, 0));
    const Pen p = ReadPen(files_, 0);
    EXPECT_EQ(p.sows, 0);
    EXPECT_EQ(p.average, 0);
    EXPECT_EQ(p.sum, c.sum - 4);
    EXPECT_EQ(p.status, c.expected_status);
    EXPECT_EQ(p.flags, 0x01);
    EXPECT_EQ(PenOf(sow), 0);
  }
}

TEST_F(MoveSowToPenTest, PensThatTakeNoSowsRefuseAndNothingIsWritten) {
  // Status 3 with sows, 19 (19 mod 16 = 3) with sows, and status 5.
  Pens({{1, 3, 2, 1, 10}, {2, 19, 2, 1, 10}, {3, 5, 0, 0, 0}, {4, 4, 0, 2, 0}});
  // Pen 99 is missing. Every refusal leaves the sow in pen 4 with her bits 0x20, and no record is
  // written.
  for (int16_t pen : {1, 2, 3, 99}) {
    StationRecord sow = Sow(4, 10, 1, 0x20);
    auto moved = MoveSowToPen(files_, sow, pen);
    ASSERT_TRUE(moved.ok());
    EXPECT_FALSE(*moved) << pen;
    EXPECT_EQ(PenOf(sow), 4);
    EXPECT_EQ(sow.change_bits(), 0x20u);
  }
  EXPECT_EQ(files_.writes(), 0);
}

TEST_F(MoveSowToPenTest, TheSamePenChangesNothing) {
  Pens({{4, 4, 0, 2, 0}});
  StationRecord sow = Sow(4, 10, 1);
  EXPECT_TRUE(*MoveSowToPen(files_, sow, 4));
  EXPECT_EQ(files_.writes(), 0);
  EXPECT_EQ(sow.change_bits(), 0u);
}

TEST_F(MoveSowToPenTest, ASowNeverPlacedGetsTheCreatedBitToo) {
  Pens({{2, 0, 0, 0, 0}});
  // Pen -1 gives the created bit 0x01 as well as the pen bit 0x08.
  StationRecord sow = Sow(-1, 50, 0);
  ASSERT_TRUE(*MoveSowToPen(files_, sow, 2));
  EXPECT_EQ(sow.change_bits(), 0x09u);
  EXPECT_EQ(ReadPen(files_, 0).status, 0);  // statuses other than 3 and 16 stay
}

TEST_F(MoveSowToPenTest, BetweenTwoPensBothFollow) {
  // The sow leaves pen 1 (2 sows, sum 20) with day 110 and count 8 and enters pen 2 (1 sow, sum
  // 7).
  Pens({{1, 4, 20, 2, 100}, {2, 20, 7, 1, 50}});
  StationRecord sow = Sow(1, 110, 8);
  ASSERT_TRUE(*MoveSowToPen(files_, sow, 2));
  const Pen from = ReadPen(files_, 0), to = ReadPen(files_, 1);
  EXPECT_EQ(from.sows, 1);
  EXPECT_EQ(from.average, 90);  // (100 x 2 - 110) / 1
  EXPECT_EQ(from.sum, 12);
  // Pen 1 keeps a sow, so its status 4 stays; pen 2's status 20 is not an empty status, so it
  // stays too.
  EXPECT_EQ(from.status, 4);
  EXPECT_EQ(to.sows, 2);
  EXPECT_EQ(to.average, 80);  // (50 + 110) / 2
  EXPECT_EQ(to.sum, 15);
  EXPECT_EQ(to.status, 20);
}

TEST_F(MoveSowToPenTest, ArithmeticDoesNotOverflowAndSumsWrap) {
  // 100 sows of day 30000: a 16-bit product would overflow.
  Pens({{1, 4, 250, 100, 30000}});
  StationRecord sow = Sow(0, 30000, 10);
  // (30000 x 100 + 30000) / 101 = 30000, and the sum 250 + 10 = 260 is stored as 4.
  ASSERT_TRUE(*MoveSowToPen(files_, sow, 1));
  const Pen p = ReadPen(files_, 0);
  EXPECT_EQ(p.average, 30000);
  EXPECT_EQ(p.sows, 101);
  EXPECT_EQ(p.sum, 4);  // 260 wraps at 256
}

TEST_F(MoveSowToPenTest, CountsStayInRange) {
  // A full pen keeps 127 sows; a pen whose count is already 0 stays at 0 and
  // is left as an empty pen.
  Pens({{1, 4, 0, 127, 10}, {2, 4, 3, 0, 10}});
  StationRecord in = Sow(0, 10, 1);
  ASSERT_TRUE(*MoveSowToPen(files_, in, 1));
  EXPECT_EQ(ReadPen(files_, 0).sows, 127);
  StationRecord out = Sow(2, 10, 3);
  ASSERT_TRUE(*MoveSowToPen(files_, out, 0));
  const Pen p = ReadPen(files_, 1);
  EXPECT_EQ(p.sows, 0);
  EXPECT_EQ(p.average, 0);
  EXPECT_EQ(p.status, 3);
}

TEST_F(MoveSowToPenTest, AFailedWriteLeavesTheSowAsSheWas) {
  Pens({{5, 3, 0, 0, 0}});
  // The write to pen 5 fails, so the error comes back before the sow's pen or bits change.
  files_.FailWrites(true);
  StationRecord sow = Sow(0, 120, 11);
  EXPECT_EQ(MoveSowToPen(files_, sow, 5).status().kind(), StatusKind::kIoError);
  EXPECT_EQ(PenOf(sow), 0);
  EXPECT_EQ(sow.change_bits(), 0u);
}

TEST_F(MoveSowToPenTest, FeedingChangesKeepThePenInStep) {
  Pens({{3, 4, 20, 2, 100, 0x00}});
  StationRecord sow = Sow(3, 100, 12);
  // State 2, day 120 and count 9 replace state 0, day 100 and count 12; the sum becomes 20 + (9 -
  // 12) = 17.
  ASSERT_TRUE(SetSowPenFeeding(files_, sow, 2, 120, 9).ok());
  const Pen p = ReadPen(files_, 0);
  EXPECT_EQ(p.average, 110);  // (120 + 100 x 2 - 100) / 2
  EXPECT_EQ(p.sum, 17);
  EXPECT_EQ(p.flags, 0);  // the pen's change flags stay
  EXPECT_EQ(sow.GetAt(12, FieldType::kInt16), 120);
  EXPECT_EQ(sow.GetAt(4, FieldType::kInt8), 9);
  EXPECT_EQ(sow.GetAt(2, FieldType::kInt8), 2);
  // The day, count and state bits are all set, since all three fields changed.
  EXPECT_EQ(sow.change_bits(), 0x70u);

  // Only the state changes: the pen is not touched.
  const int writes = files_.writes();
  ASSERT_TRUE(SetSowPenFeeding(files_, sow, 3, 120, 9).ok());
  EXPECT_EQ(files_.writes(), writes);
}

std::vector<uint8_t> FunkiPenBytes(int16_t pen, int8_t sows) {
  std::vector<uint8_t> r(91, 0);
  StoreLe16(r.data() + 2, pen);
  r[10] = static_cast<uint8_t>(sows);
  return r;
}

StationRecord FunkiSow(int16_t pen) {
  // A 9-byte Funki sow record with her pen number at byte 7.
  std::vector<uint8_t> b = {0, ' ', ' ', '1', '2', '3', '4', 0, 0};
  StoreLe16(b.data() + 7, pen);
  return StationRecord::FromBytes(StationSystem::kFunki, b);
}

TEST(FunkiPens, MovesCountSowsAndNeverBelowZero) {
  MemoryRecordFiles files;
  files.AddFile(DataFileId::kFunkiPen, 91, {FunkiPenBytes(4, 0), FunkiPenBytes(9, 2)});
  StationRecord sow = FunkiSow(4);
  // Pen 9 goes from 2 to 3 sows. Pen 4 was already at 0 and is held there rather than going to -1.
  // The sow gets only the moved bit 0x01.
  ASSERT_TRUE(*MoveSowToFunkiPen(files, sow, 9));
  EXPECT_EQ(files.Record(DataFileId::kFunkiPen, 0)[10], 0);  // was 0 already
  EXPECT_EQ(files.Record(DataFileId::kFunkiPen, 1)[10], 3);
  EXPECT_EQ(sow.GetAt(7, FieldType::kInt16), 9);
  EXPECT_EQ(sow.change_bits(), 0x01u);
  EXPECT_EQ(LoadLe16(files.Record(DataFileId::kFunkiPen, 1).data()), 0);  // pen flags untouched

  // Pen 5 is missing, so the move is refused and she stays in pen 9. Moving to pen 0 then takes
  // pen 9 back to 2 sows.
  EXPECT_FALSE(*MoveSowToFunkiPen(files, sow, 5));
  EXPECT_EQ(sow.GetAt(7, FieldType::kInt16), 9);
  ASSERT_TRUE(*MoveSowToFunkiPen(files, sow, 0));
  EXPECT_EQ(files.Record(DataFileId::kFunkiPen, 1)[10], 2);
}

TEST(FunkiPens, ValuesGoToAPenOnlyWhenTheSowIsAlone) {
  MemoryRecordFiles files;
  files.AddFile(DataFileId::kFunkiPen, 91, {FunkiPenBytes(4, 1), FunkiPenBytes(9, 2)});
  ASSERT_TRUE(SetFunkiPenOfSow(files, FunkiSow(4), 118, 200).ok());
  const std::vector<uint8_t> alone = files.Record(DataFileId::kFunkiPen, 0);
  EXPECT_EQ(LoadLe16(alone.data() + 4), 118);
  // 200 taken as a signed byte is -56. The flags become 0x09: the changed bit 0x01 together with
  // the values-set bit 0x08.
  EXPECT_EQ(LoadLe16(alone.data() + 11), -56);  // 200 taken as a signed byte
  EXPECT_EQ(LoadLe16(alone.data()), 0x09);
  const int writes = files.writes();
  // Pen 9 holds 2 sows and pen -1 means no pen, so neither call writes anything.
  ASSERT_TRUE(SetFunkiPenOfSow(files, FunkiSow(9), 5, 5).ok());
  ASSERT_TRUE(SetFunkiPenOfSow(files, FunkiSow(-1), 5, 5).ok());
  EXPECT_EQ(files.writes(), writes);
}

}  // namespace
}  // namespace veltrano::trugo
