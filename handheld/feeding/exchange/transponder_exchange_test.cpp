/*
 * Tests the transponder exchange against the scripted gateway of the exchange test support. Each
 * test sets the node's type and any register contents it needs, then writes a Trans.dat file built
 * from Station values. It runs one exchange for the fixed date 7 March (weekday 3). It then checks
 * the register writes, the register contents, the change bits left in the file and the messages
 * shown.
 */
#include "handheld/feeding/exchange/transponder_exchange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/feeding/exchange/testing/exchange_test_support.h"
#include "handheld/resources/texts/language.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;
using Write = testing::RegisterWrite;

// One station record whose defaults give slot 1 and no change bits. Bytes lays the fields out at
// the offsets the exchange reads.
struct Station {
  uint16_t bits = 0;
  int8_t on = 0;
  uint8_t station = 0;
  uint8_t plan = 0;
  int8_t deviation = 0;
  uint8_t out = 0;
  int16_t day = 0;
  int16_t slot = 1;
  float ration = 0;
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> r(24, 0);
    StoreLeU16(r.data(), bits);
    r[2] = static_cast<uint8_t>(on);
    r[3] = station;
    r[4] = plan;
    r[5] = static_cast<uint8_t>(deviation);
    r[7] = out;
    StoreLe16(r.data() + 8, day);
    StoreLe16(r.data() + 10, slot);
    StoreLeU32(r.data() + 12, std::bit_cast<uint32_t>(ration));
    return r;
  }
};

using testing::Be16;
using testing::BeFloat;

// 7 March, a Wednesday.
constexpr ExchangeDate kToday{7, 3, 3};

class TransponderExchangeTest : public testing::ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // Language 0, so the expected message texts are that language's.
    LanguageIndex = 0;
  }
  bool Run(const std::vector<Station>& stations) {
    std::vector<std::vector<uint8_t>> records;
    for (const Station& s : stations) records.push_back(s.Bytes());
    // The record size of 24 matches the exchange's length check on each read.
    files_.AddFile(DataFileId::kTrans, 24, records);
    TransponderExchange exchange(node_, files_, progress_);
    return exchange.Run(DataFileId::kTrans, static_cast<int>(stations.size()), kToday);
  }
  // The change bits the exchange wrote back for record `index`.
  uint16_t Bits(int index) { return LoadLeU16(files_.Record(DataFileId::kTrans, index).data()); }
};

TEST_F(TransponderExchangeTest, ValuesGoToTheRegistersOfEitherMap) {
  // Slot 3 is d = 2. The expected writes follow SendRecord's order: station, curve day, plan,
  // deviation. The 4000 case puts the deviation at offset 2 × 14 + 2 = 30 of register 94.
  const Station s{.bits = 0x04 | 0x08 | 0x10 | 0x20, .station = 12, .plan = 2, .deviation = -5, .day = 140, .slot = 3};
  const int d = 2;
  struct Case {
    int16_t type;
    std::vector<Write> writes;
  };
  const Case cases[] = {
      {4000,
       {{93, d * 18 + 17, {12}}, {94, d * 14, Be16(140)}, {94, d * 14 + 4, {2}}, {94, d * 14 + 2, Be16(-5)}}},
      {5010, {{363, d, {12}}, {364, d * 2, Be16(140)}, {366, d, {2}}, {365, d * 2, Be16(-5)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Resets the fixture so each node type starts with a fresh gateway and file.
    TearDown();
    SetUp();
    SetNodeType(c.type);
    ASSERT_TRUE(Run({s}));
    EXPECT_EQ(Writes(), c.writes);
    EXPECT_EQ(Bits(0), 0);
    EXPECT_TRUE(progress_.messages_.empty());
  }
}

TEST_F(TransponderExchangeTest, PuttingASowOnStationFeedingDatesAndFillsHerDailyTable4000) {
  SetNodeType(4000);
  const int d = 1;
  // The 47 bytes hold slot 1's nine entries at offsets 22..30.
  std::vector<uint8_t> table(2 * 16 + 6 + 9, 0);
  const std::vector<uint8_t> before = {0, 50, 201, 100, 0, 7, 255, 200, 0};
  std::copy(before.begin(), before.end(), table.begin() + d * 16 + 6);
  gateway_->SetRegister(kNode, 100, table);
  ASSERT_TRUE(Run({{.bits = 0x02, .on = 1, .slot = 2}}));
  EXPECT_EQ(RegisterBytes(93, d * 18 + 16, 1), std::vector<uint8_t>{1});
  EXPECT_EQ(RegisterBytes(94, d * 14 + 5, 1), std::vector<uint8_t>{0});
  EXPECT_EQ(RegisterBytes(100, d * 16, 2), (std::vector<uint8_t>{7, 3}));
  // The values 0, 201 and 255 become 100; 50, 7 and 200 (not above 200) stay.
  EXPECT_EQ(RegisterBytes(100, d * 16 + 6, 9), (std::vector<uint8_t>{100, 50, 100, 100, 100, 7, 100, 200, 100}));
}

TEST_F(TransponderExchangeTest, OnStationFeedingIsABitInTheOtherMap) {
  SetNodeType(602);
  gateway_->SetRegister(kNode, 362, {0x00, 0xFF});
  // Slot 10 (d = 9): byte 1, bit 1.
  ASSERT_TRUE(Run({{.bits = 0x02, .on = 1, .slot = 10}, {.bits = 0x02, .on = 0, .slot = 11}}));
  // Slot 10 sets bit 0x02 of byte 1, which was already set. Slot 11 (d = 10) clears bit 0x04 with
  // the mask 0xFB, which leaves 0xFB.
  EXPECT_EQ(RegisterBytes(362, 0, 2), (std::vector<uint8_t>{0x00, 0xFB}));
  EXPECT_EQ(Writes(trugo::feednet::kControlOr)[0], (Write{362, 1, {0x02}}));
  EXPECT_EQ(Writes(trugo::feednet::kControlAnd)[0], (Write{362, 1, {0xFB}}));
  // Only the first record, put on station feeding, gets a date and a filled table; the second only
  // loses its bit.
  EXPECT_EQ(RegisterBytes(383, 9, 1), std::vector<uint8_t>{7});
  EXPECT_EQ(RegisterBytes(384, 9 * 8, 1), std::vector<uint8_t>{3});
  EXPECT_EQ(RegisterBytes(386, 9 * 8, 8), std::vector<uint8_t>(8, 100));
}

TEST_F(TransponderExchangeTest, ANewOutMarkMovesItsWeekdayIntoTheDailyTable) {
  SetNodeType(4000);
  const int d = 0;
  // Old "U" 3; weekday table entry 5 says Friday (5).
  gateway_->SetRegister(kNode, 94, {0, 0, 0, 0, 0, 3});
  std::vector<uint8_t> weekdays(60, 0);
  weekdays[(5 - 1) * 6 + 2] = 5;
  gateway_->SetRegister(kNode, 106, weekdays);
  // Slot 0's table lies at offsets 6..14 of these 16 bytes, all 1 to start.
  gateway_->SetRegister(kNode, 100, std::vector<uint8_t>(16, 1));
  ASSERT_TRUE(Run({{.bits = 0x200, .out = 5, .slot = 1}}));
  EXPECT_EQ(RegisterBytes(94, d * 14 + 5, 1), std::vector<uint8_t>{5});
  // Entry 3 back to 100; entry 5: Wednesday - Friday = -2.
  EXPECT_EQ(RegisterBytes(100, 6, 9), (std::vector<uint8_t>{1, 1, 100, 1, 0xFE, 1, 1, 1, 1}));
}

TEST_F(TransponderExchangeTest, AnOutMarkBeyondTheDailyTableTouchesNoEntry) {
  SetNodeType(5010);
  const std::vector<uint8_t> table(3 * 8, 1);
  gateway_->SetRegister(kNode, 386, table);
  gateway_->SetRegister(kNode, 394, std::vector<uint8_t>(60, 2));
  // 9 is within the 4000's table but beyond the 8 entries of the other map.
  ASSERT_TRUE(Run({{.bits = 0x200, .out = 9, .slot = 2}}));
  EXPECT_EQ(RegisterBytes(367, 1, 1), std::vector<uint8_t>{9});
  // Offset 8 + 9 - 1 = 16 would be the first entry of slot 2's table, so the whole of register 386
  // must be unchanged.
  EXPECT_EQ(gateway_->Register(kNode, 386), table);
}

TEST_F(TransponderExchangeTest, FeedUnitsWithoutAPlanAndTheDeviationBitThatStays) {
  SetNodeType(4000);
  // The first record has no plan, so only the ration goes out (d = 0, offset 6) and 0x20 stays.
  // The second has slot 0 and is skipped. Either one gives the warning.
  ASSERT_TRUE(Run({{.bits = 0x20 | 0x40, .plan = 0, .deviation = 4, .slot = 1, .ration = 2.75f},
                   {.bits = 0x4000, .slot = 0}}));
  EXPECT_EQ(Writes(), (std::vector<Write>{{94, 6, BeFloat(2.75f)}}));
  EXPECT_EQ(Bits(0), 0x20);
  EXPECT_EQ(Bits(1), 0x4000);  // no slot: nothing sent
  EXPECT_THAT(progress_.messages_, ElementsAre("Der er dyr som ikke er oprettet/slettet, opdatere via Herdwise"));
}

TEST_F(TransponderExchangeTest, EmptyDailyEntriesBecomeOne) {
  SetNodeType(4000);
  gateway_->SetRegister(kNode, 100, {0, 0, 0, 0, 0, 0, 0, 9, 0, 200, 0, 0, 0, 0, 0, 0});
  // Slot 0's table is bytes 6..14; zeros become 1, while 9 and 200 stay.
  ASSERT_TRUE(Run({{.bits = 0x4000, .slot = 1}}));
  EXPECT_EQ(RegisterBytes(100, 6, 9), (std::vector<uint8_t>{1, 9, 1, 200, 1, 1, 1, 1, 1}));
  EXPECT_EQ(Bits(0), 0);
}

TEST_F(TransponderExchangeTest, ASilentNodeEndsBeforeAnyRecord) {
  // The node never answers, so the type read fails before any record is read.
  gateway_->DropAnswers(1000);
  EXPECT_FALSE(Run({{.bits = 0x04, .station = 2, .slot = 1}}));
  EXPECT_EQ(Bits(0), 0x04);
  EXPECT_THAT(progress_.messages_, ElementsAre("Ingen forbindelse til:"));
  // Progress is hidden again after the failure.
  EXPECT_FALSE(progress_.shown_);
}

}  // namespace
}  // namespace veltrano::trugo
