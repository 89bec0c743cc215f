// The station and DM5020 alarm lists against the gateway simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "handheld/datastore/big_endian.h"
#include "handheld/feeding/alarms/controller_alarms.h"
#include "handheld/feeding/alarms/station_alarms.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/gateway_link.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;
using veltrano::testing::GatewayLink;

// Both the bench and every ControllerNode here use this node number, so requests reach the
// registers the seed functions fill.
constexpr uint8_t kAlarmNode = 14;

// Each case traces the same arithmetic. For example, INT32_MIN negates to 2147483648, which is
// above the mark and leaves 1115291648. That is 69705728 minutes: minute 8, hour 18, day 22, month
// 0, year count 108, which gives year 3.
TEST(AlarmTimeTest, DecodesTheNegatedTimeStamp) {
  struct Case {
    int32_t stored;
    bool current;
    int minute, hour, day, month, year;
  };
  const Case cases[] = {
      {-(1032192000 + 1024), true, 4, 1, 0, 0, 95},
      {-1024, false, 4, 1, 0, 0, 95},
      // Year count 5 is 2000, 31 is 2026.
      {-((((int64_t{31} * 14 + 12) * 32 + 14) * 24 + 8) * 60 + 5) * 16, false, 5, 8, 14, 12, 26},
      // INT32_MIN has no 32-bit negative: taken in 64 bits, a current alarm.
      {std::numeric_limits<int32_t>::min(), true, 8, 18, 22, 0, 3},
      // A positive stored value carries no time.
      {1000, false, 0, 0, 0, 0, 95},
  };
  for (const Case& c : cases) {
    const AlarmTime t = DecodeAlarmTime(c.stored);
    EXPECT_EQ(t.current, c.current) << c.stored;
    EXPECT_EQ(t.minute, c.minute) << c.stored;
    EXPECT_EQ(t.hour, c.hour) << c.stored;
    EXPECT_EQ(t.day, c.day) << c.stored;
    EXPECT_EQ(t.month, c.month) << c.stored;
    EXPECT_EQ(t.year, c.year) << c.stored;
  }
}

class StationAlarmTest : public ::testing::Test {
 protected:
  // bench_ is declared before node_, so it exists when node_ takes its link. Reordering the
  // members would break this.
  StationAlarmTest() : bench_(kAlarmNode), node_(bench_.link(), kAlarmNode) {
    veltrano::testing::SeedStationController(bench_.gateway(), kAlarmNode, 4000);
  }
  GatewayLink bench_;
  ControllerNode node_;
  StationTextCache cache_;
};

// Code 15 has a value label, so its value 350 sits between the code and the fault text of code
// 10+15. Code 17 shows no value, and a zero byte 5 leaves column 3 empty.
TEST_F(StationAlarmTest, RowsShowTimeCodeValueAndFaultText) {
  StationAlarmList list(node_, cache_);
  ASSERT_TRUE(list.Open().ok());
  ASSERT_EQ(list.count(), 3);
  // This list loads all 20 status texts.
  EXPECT_EQ(cache_.StationStatus(false, 20), "Status 20");

  const StationAlarmRow first = FormatStationAlarm(0, list.entry(0), cache_);
  EXPECT_TRUE(first.current);
  EXPECT_THAT(first.cells, ElementsAre("1", "141226", "08:05", "2", "15 Fejl 4 350  Fejl 25 "));
  const StationAlarmRow second = FormatStationAlarm(1, list.entry(1), cache_);
  EXPECT_FALSE(second.current);
  EXPECT_THAT(second.cells, ElementsAre("2", "131226", "22:41", "", "17   Fejl 27 "));
  EXPECT_EQ(FormatStationAlarm(2, list.entry(2), cache_).cells[4], "24 Diff -12  Fejl 34 ");
}

TEST_F(StationAlarmTest, CodesOutsideTheFaultTextsEndInUnknown) {
  StationAlarmList list(node_, cache_);
  ASSERT_TRUE(list.Open().ok());
  EXPECT_EQ(StationAlarmText(39, 0, cache_), "39   Fejl 49 ");
  EXPECT_EQ(StationAlarmText(40, 7, cache_), "40 ???");
  EXPECT_EQ(StationAlarmText(255, 7, cache_), "255 ???");
  EXPECT_EQ(StationAlarmText(12, 7, cache_), "12 Fejl 3 7  Fejl 22 ");
}

TEST_F(StationAlarmTest, OpeningReadsFiveAtATimeUpToTheMostTheListFollows) {
  veltrano::testing::PutInt16(bench_.gateway(), kAlarmNode, 108, 0, 99);
  StationAlarmList list(node_, cache_);
  ASSERT_TRUE(list.Open().ok());
  const auto reads = bench_.To(107);
  // A count of 99 read five at a time gives 20 reads. The last one reads 4 entries, 40 bytes at
  // offset 95 × 10.
  ASSERT_EQ(reads.size(), 20u);
  EXPECT_EQ(reads.back().offset, 950);
  EXPECT_THAT(reads.back().data, ElementsAre(40));
  EXPECT_THAT(reads.front().data, ElementsAre(50));

  // A count beyond the list's 99 is bounded; the count is then not reread.
  veltrano::testing::PutInt16(bench_.gateway(), kAlarmNode, 108, 0, 30000);
  StationAlarmList bounded(node_, cache_);
  ASSERT_TRUE(bounded.Open().ok());
  EXPECT_EQ(bounded.count(), 99);
  // With the count clamped to the list's 99, Refresh skips the count register. The number of reads
  // of register 108 stays the same.
  const size_t count_reads = bench_.To(108).size();
  bool count_changed = true;
  ASSERT_TRUE(bounded.Refresh(90, &count_changed).ok());
  EXPECT_FALSE(count_changed);
  EXPECT_EQ(bench_.To(108).size(), count_reads);

  veltrano::testing::PutInt16(bench_.gateway(), kAlarmNode, 108, 0, -5);
  StationAlarmList negative(node_, cache_);
  ASSERT_TRUE(negative.Open().ok());
  EXPECT_EQ(negative.count(), 0);
}

TEST_F(StationAlarmTest, RefreshReportsChangedEntriesAndNewCounts) {
  StationAlarmList list(node_, cache_);
  ASSERT_TRUE(list.Open().ok());
  bool count_changed = false;
  Result<std::vector<int>> changed = list.Refresh(0, &count_changed);
  ASSERT_TRUE(changed.ok());
  EXPECT_TRUE(changed->empty());
  EXPECT_FALSE(count_changed);

  // Offset 14 is byte 4 of entry 1, its code. With count 4, Refresh reads entries 0..3 and only
  // entry 1 differs.
  veltrano::testing::PutByte(bench_.gateway(), kAlarmNode, 107, 14, 33);  // entry 1's code
  veltrano::testing::PutInt16(bench_.gateway(), kAlarmNode, 108, 0, 4);
  changed = list.Refresh(0, &count_changed);
  ASSERT_TRUE(changed.ok());
  EXPECT_TRUE(count_changed);
  EXPECT_EQ(list.count(), 4);
  EXPECT_THAT(*changed, ElementsAre(1));
  EXPECT_EQ(list.entry(1)[4], 33);

  ASSERT_TRUE(list.Acknowledge(2).ok());
  // Row 2 negated is -2, stored big-endian as 0xFF 0xFE.
  EXPECT_THAT(bench_.gateway().Register(kAlarmNode, 214), ElementsAre(0xFF, 0xFE));
}

TEST(ControllerAlarmTest, RowsAndTheAcknowledgementLayout) {
  GatewayLink bench(kAlarmNode);
  veltrano::testing::SeedDm5020Alarms(bench.gateway(), kAlarmNode);
  ControllerAlarmList list(ControllerNode(bench.link(), kAlarmNode));
  ASSERT_TRUE(list.Open().ok());
  // 2640 bytes in pieces of 56.
  const auto reads = bench.To(kControllerAlarmTable);
  // 20 × 132 = 2640 bytes. That is 47 pieces of 56 bytes and a last piece of 8 bytes.
  ASSERT_EQ(reads.size(), 48u);
  EXPECT_THAT(reads.back().data, ElementsAre(8));

  const ControllerAlarmRow first = FormatControllerAlarm(0, list.entry(0));
  EXPECT_TRUE(first.alarm);
  EXPECT_FALSE(first.tall);
  EXPECT_THAT(first.cells, ElementsAre("1", "14/12", "07:05", "Blander 1 tom"));
  const ControllerAlarmRow empty = FormatControllerAlarm(1, list.entry(1));
  EXPECT_FALSE(empty.alarm);
  EXPECT_THAT(empty.cells, ElementsAre("2", "", "", ""));
  // 40 characters: 29, a line break and 11.
  const ControllerAlarmRow tall = FormatControllerAlarm(2, list.entry(2));
  EXPECT_TRUE(tall.tall);
  EXPECT_EQ(tall.cells[3], "Vandtryk for lavt i ventil 4 \np\xE5 linje 12");

  ASSERT_TRUE(list.Acknowledge(2).ok());
  const std::vector<uint8_t> ack = bench.gateway().Register(kAlarmNode, kControllerAlarmAcknowledge);
  ASSERT_EQ(ack.size(), 132u);
  const ControllerAlarmBytes& e = list.entry(2);
  // The acknowledgement copies bytes 0..3, puts 2 in byte 4, and moves bytes 4..113 of the entry
  // to 8..117.
  EXPECT_TRUE(std::equal(e.begin(), e.begin() + 4, ack.begin()));
  EXPECT_THAT(std::vector<uint8_t>(ack.begin() + 4, ack.begin() + 8), ElementsAre(2, 0, 0, 0));
  EXPECT_TRUE(std::equal(e.begin() + 4, e.begin() + 114, ack.begin() + 8));
  EXPECT_EQ(ack[118], 0x11);
  EXPECT_EQ(ack[119], 0x22);
  EXPECT_THAT(std::vector<uint8_t>(ack.begin() + 120, ack.begin() + 126), ElementsAre(0x33, 0x44, 0x80, 0, 0, 0));
  EXPECT_THAT(std::vector<uint8_t>(ack.begin() + 126, ack.end()), ElementsAre(0x55, 0x66, 0x77, 0x88, 0, 0));
  // Written as a block of 54, 54 and 24 bytes.
  std::vector<size_t> parts;
  // Each write the gateway records on the acknowledge register adds its size here.
  for (const auto& t : bench.To(kControllerAlarmAcknowledge)) parts.push_back(t.data.size());
  EXPECT_THAT(parts, ElementsAre(54, 54, 24));

  // A negative row does nothing; the reset command writes 1.
  ASSERT_TRUE(list.Acknowledge(-1).ok());
  // Still the three writes from row 2's acknowledgement: a negative row writes nothing.
  EXPECT_EQ(bench.To(kControllerAlarmAcknowledge).size(), 3u);
  ASSERT_TRUE(list.Reset().ok());
  EXPECT_THAT(bench.gateway().Register(kAlarmNode, kControllerAlarmReset), ElementsAre(1));
}

TEST(ControllerAlarmTest, TheTableIsReadAgainOnlyWhenItsChangeRegisterMoves) {
  GatewayLink bench(kAlarmNode);
  veltrano::testing::SeedDm5020Alarms(bench.gateway(), kAlarmNode);
  ControllerAlarmList list(ControllerNode(bench.link(), kAlarmNode));
  ASSERT_TRUE(list.Open().ok());
  // Clearing the alarm flag in the gateway alone is not seen. The change register is unchanged, so
  // Refresh keeps the old table.
  veltrano::testing::PutByte(bench.gateway(), kAlarmNode, kControllerAlarmTable, 124, 0);
  bool reread = true;
  ASSERT_TRUE(list.Refresh(&reread).ok());
  EXPECT_FALSE(reread);
  EXPECT_TRUE(FormatControllerAlarm(0, list.entry(0)).alarm);
  veltrano::testing::PutByte(bench.gateway(), kAlarmNode, kControllerAlarmChange, 0, 2);
  ASSERT_TRUE(list.Refresh(&reread).ok());
  EXPECT_TRUE(reread);
  EXPECT_FALSE(FormatControllerAlarm(0, list.entry(0)).alarm);
}

TEST(ControllerAlarmTest, ALengthPrefixBeyondTheTextIsBounded) {
  ControllerAlarmBytes entry{};
  // The prefix of 250 claims more than the 101 bytes after it. The row shows those 101 letters
  // and, being over 29 characters long, one line break.
  entry[12] = 250;
  std::fill(entry.begin() + 13, entry.begin() + 114, 'A');
  entry[124] = 0x80;
  const ControllerAlarmRow row = FormatControllerAlarm(0, entry);
  EXPECT_EQ(row.cells[3].size(), 102u);  // 101 letters and the line break
}

}  // namespace
}  // namespace veltrano::trugo
