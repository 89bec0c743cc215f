// The climate view's rules against the gateway simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/big_endian.h"
#include "handheld/feeding/climate/climate_barn.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/gateway_link.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;
using veltrano::testing::GatewayLink;

// Checks the climate rules two ways: against fixed cases, and against a gateway simulator. The
// fixed cases cover the wind tables, how each display type formats bytes, and how typed texts
// become writes. The simulator cases drive a ClimateBarn through its search and polling, its cell,
// mode and message writes, and the mapping from grid row to node. The barn fixture seeds three
// climate controllers from node 5, so a barn on node 5 finds rows 1 to 3 and ends its list at row
// 4, while a barn on node 9 finds none. After each write the simulated gateway's registers show
// the bytes that arrived.
TEST(ClimateViewTest, WindDirectionSectorNameAndLabelPlace) {
  struct Case {
    int degrees;
    int sector;
    const char* name;
    int x, y;
  };
  // Sector 0 is reached from both sides. 338 plus 22 gives 360, which is not below 360, so it
  // lands in 0. -23 wraps to 337, and 359/45 gives 7. 32767 wraps to 7 and -32768 to 352, and both
  // land in sector 0.
  const Case cases[] = {
      {337, 7, "NV", 180, 1}, {338, 0, "N", 199, -2},    {0, 0, "N", 199, -2},       {23, 1, "N\xD8", 222, 1},
      {180, 4, "S", 199, 31}, {292, 6, "V", 180, 14},    {-23, 7, "NV", 180, 1},     {32767, 0, "N", 199, -2},
      {-32768, 0, "N", 199, -2},
  };
  for (const Case& c : cases) {
    const int s = WindSector(c.degrees);
    EXPECT_EQ(s, c.sector) << c.degrees;
    EXPECT_STREQ(WindName(s), c.name) << c.degrees;
    EXPECT_EQ(WindLabelPlace(s).x, c.x) << c.degrees;
    EXPECT_EQ(WindLabelPlace(s).y, c.y) << c.degrees;
  }
}

TEST(ClimateViewTest, ValuesByDisplayType) {
  std::array<uint8_t, 4> bytes{};
  PutBigEndian16(bytes.data(), 3);
  EXPECT_EQ(FormatClimateValue(1, bytes), "Kurve");
  EXPECT_EQ(FormatClimateValue(2, std::span(bytes).first(2)), "3");
  // Time bytes are stored minute first: byte 1 (6) prints as the hour and byte 0 (30) as the
  // minute.
  bytes = {30, 6, 0, 0};
  EXPECT_EQ(FormatClimateValue(3, std::span(bytes).first(2)), "06:30");
  PutBigEndianFloat(bytes.data(), 20.04f);
  EXPECT_EQ(FormatClimateValue(5, bytes), "20.0");
  std::array<uint8_t, 21> text = {3, 'S', 0x9B, 'r'};
  EXPECT_EQ(FormatClimateValue(0, text), "S\xF8r");
}

TEST(ClimateViewTest, TypedTextsAndTheBytesTheyWrite) {
  const std::span<const ClimateColumn> view0 = ClimateColumns(0);
  const std::span<const ClimateColumn> view1 = ClimateColumns(1);
  // Index 2 of view 0 is the type-5 set temperature and index 7 is the type-2 day number. Index 1
  // of view 1 is the type-3 start time.
  const ClimateColumn& set_temperature = view0[2];
  const ClimateColumn& day = view0[7];
  const ClimateColumn& start = view1[1];

  auto writes = ClimateEditWrites(set_temperature, "21,5");
  ASSERT_TRUE(writes);
  ASSERT_EQ(writes->size(), 1u);
  EXPECT_FLOAT_EQ(GetBigEndianFloat(writes->at(0).bytes.data()), 21.5f);
  EXPECT_FALSE(NeedsConfirmation("20.0", "21,5"));
  EXPECT_TRUE(NeedsConfirmation("20.0", "24"));

  // The hour goes to offset 1 at once and the minute to offset 0 after a 500 ms delay. A text
  // without a separator writes minute 0, and one with '.' takes the part after the point.
  writes = ClimateEditWrites(start, "6:30");
  ASSERT_TRUE(writes);
  ASSERT_EQ(writes->size(), 2u);
  EXPECT_EQ(writes->at(0).offset, 1);
  EXPECT_THAT(writes->at(0).bytes, ElementsAre(6));
  EXPECT_EQ(writes->at(1).offset, 0);
  EXPECT_THAT(writes->at(1).bytes, ElementsAre(30));
  EXPECT_EQ(writes->at(1).delay_ms, 500);
  writes = ClimateEditWrites(start, "7");
  ASSERT_TRUE(writes);
  EXPECT_THAT(writes->at(1).bytes, ElementsAre(0));
  writes = ClimateEditWrites(start, "7.15");
  ASSERT_TRUE(writes);
  EXPECT_THAT(writes->at(1).bytes, ElementsAre(15));

  // Values that would wrap into a byte or an int16 are refused.
  EXPECT_FALSE(ClimateEditWrites(start, "300:00"));
  // A minute of 256 does not fit a byte and -1 is below 0, so both are refused like the hour of
  // 300. 40000 is past the int16 maximum.
  EXPECT_FALSE(ClimateEditWrites(start, "6:256"));
  EXPECT_FALSE(ClimateEditWrites(start, "-1:00"));
  EXPECT_FALSE(ClimateEditWrites(day, "40000"));
  writes = ClimateEditWrites(day, "-12");
  ASSERT_TRUE(writes);
  EXPECT_THAT(writes->at(0).bytes, ElementsAre(0xFF, 0xF4));
}

class ClimateBarnTest : public ::testing::Test {
 protected:
  ClimateBarnTest() : bench_(5) { veltrano::testing::SeedClimateControllers(bench_.gateway(), 5, 3); }

  // Runs refreshes until the search has ended.
  std::vector<ClimateStep> Search(ClimateBarn& barn) {
    std::vector<ClimateStep> steps;
    // The loop ends at the first failed refresh. Otherwise a read that keeps failing would retry
    // the same row, with searching still true, and never end.
    while (barn.searching()) {
      Result<ClimateStep> step = barn.Refresh();
      EXPECT_TRUE(step.ok());
      if (!step.ok()) break;
      steps.push_back(std::move(*step));
    }
    return steps;
  }

  GatewayLink bench_;
};

TEST_F(ClimateBarnTest, TheSearchKeepsTheNodesThatAnswerAsClimateControllers) {
  ClimateBarn barn(bench_.link(), 5);
  barn.BuildView(0);
  const std::vector<ClimateStep> steps = Search(barn);
  // Rows 1 to 3 answer and row 4 ends the list, which makes four steps. The current row then
  // returns to 1 and the delay becomes the one-second poll.
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_EQ(steps[3].kind, ClimateStep::kListEnded);
  EXPECT_EQ(steps[3].row, 4);
  EXPECT_EQ(barn.row_count(), 3);
  EXPECT_EQ(barn.row(), 1);
  EXPECT_EQ(barn.NextDelayMs(), 1000);

  ASSERT_TRUE(steps[0].weather);
  EXPECT_EQ(steps[0].weather->outdoor, "Udetemp 3.5 \xB0" "C");
  EXPECT_EQ(steps[0].weather->wind, "Vind 7.2 m/s");
  EXPECT_EQ(steps[0].weather->sector, 7);
  EXPECT_FALSE(steps[1].weather);
  EXPECT_THAT(steps[0].values.cells,
              ElementsAre("Stald 1", "19.5", "20.0", "35", "0", "2", "Normal", "12", "68", "70"));
  EXPECT_EQ(steps[0].values.remembered_column, 2);
  EXPECT_FALSE(steps[0].values.curve);
  EXPECT_TRUE(steps[1].values.curve);
  EXPECT_TRUE(steps[2].values.alarm);

  // After the search only the three rows are polled.
  for (int row : {1, 2, 3, 1}) {
    Result<ClimateStep> step = barn.Refresh();
    ASSERT_TRUE(step.ok());
    EXPECT_EQ(step->row, row);
  }
}

TEST_F(ClimateBarnTest, AConfiguredNodeThatIsNoClimateControllerFails) {
  ClimateBarn barn(bench_.link(), 9);
  barn.BuildView(1);
  Result<ClimateStep> step = barn.Refresh();
  ASSERT_TRUE(step.ok());
  EXPECT_EQ(step->kind, ClimateStep::kNoController);
}

TEST_F(ClimateBarnTest, EditsModeAndMessages) {
  ClimateBarn barn(bench_.link(), 5);
  barn.BuildView(1);
  std::vector<int> pauses;
  // Row 2 is node 6, and view 1's column 1 is register 117. The hour lands in byte 1 and the
  // minute in byte 0, with a single 500 ms pause between the two writes.
  ASSERT_TRUE(barn.WriteCell(2, 1, "6:30", [&](int ms) { pauses.push_back(ms); }).ok());
  EXPECT_THAT(bench_.gateway().Register(6, 117), ElementsAre(30, 6));
  EXPECT_THAT(pauses, ElementsAre(500));
  EXPECT_FALSE(barn.WriteCell(2, 1, "300", nullptr).ok());
  EXPECT_THAT(bench_.gateway().Register(6, 117), ElementsAre(30, 6));

  // Row 1's mode of 0 becomes 1, and row 2's non-zero mode becomes 0.
  ASSERT_TRUE(barn.ToggleMode(1).ok());
  ASSERT_TRUE(barn.ToggleMode(2).ok());
  EXPECT_THAT(bench_.gateway().Register(5, kClimateModeRegister), ElementsAre(0, 1));
  EXPECT_THAT(bench_.gateway().Register(6, kClimateModeRegister), ElementsAre(0, 0));

  const Result<std::string> message = barn.ReadMessage(3);
  ASSERT_TRUE(message.ok());
  EXPECT_EQ(*message, "Temperatur h\xF8j");
  ASSERT_TRUE(barn.AcknowledgeMessage(3).ok());
  EXPECT_THAT(bench_.gateway().Register(7, kClimateMessageAckRegister), ElementsAre(1));
}

TEST(ClimateNodeTest, RowsBeyondTheLastNodeNumberHaveNoNode) {
  // Row r maps to node configured + r - 1. So node 250 with row 7 would be node 256, which is past
  // a byte, and gets no node.
  EXPECT_EQ(ClimateNodeOfRow(5, 3), 7);
  EXPECT_EQ(ClimateNodeOfRow(250, 6), 255);
  EXPECT_EQ(ClimateNodeOfRow(250, 7), std::nullopt);
}

}  // namespace
}  // namespace veltrano::trugo
