// Station activity, the station monitor and the controller's text cache
// against the gateway simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/feeding/stations/station_activity.h"
#include "handheld/feeding/stations/station_monitor.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/gateway_link.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;
using veltrano::testing::GatewayLink;
using veltrano::testing::kSampleStationClock;

// One node number serves both the simulated gateway and the node under test.
constexpr uint8_t kNode = 12;

class StationActivityTest : public ::testing::TestWithParam<int16_t> {
 protected:
  StationActivityTest() : bench_(kNode), node_(bench_.link(), kNode) {
    // This fills the simulator with the sample controller contents for the type under test.
    veltrano::testing::SeedStationController(bench_.gateway(), kNode, GetParam());
  }

  StationControllerLayout Layout() const { return StationLayoutFor(GetParam()); }

  // Station 2's record time, `seconds` from the clock.
  void SetStation2Time(int32_t seconds) {
    // Station 2's record starts at offset 20 and its time field at 16 within it. The value is in
    // 1/256 s from kSampleStationClock, so seconds * 256 gives that many seconds after the clock.
    veltrano::testing::PutInt32(bench_.gateway(), kNode, Layout().record_register, 20 + 16,
                                kSampleStationClock + seconds * 256);
  }

  GatewayLink bench_;
  ControllerNode node_;
  StationTextCache cache_;
};

TEST_P(StationActivityTest, OpensWithThePresentStationsAndTheControllersTexts) {
  StationActivity activity(node_, cache_);
  // Comparing ToString output shows the failing status text in the test message.
  ASSERT_EQ(activity.Open().ToString(), Status::Ok().ToString());
  EXPECT_THAT(activity.stations(), ElementsAre(1, 2, 3, 5));
  EXPECT_EQ(activity.station(), 1);
  // Every possible station's presence byte was read: 24 on a 4000, else 40.
  EXPECT_EQ(bench_.To(Layout().presence_register).size(), GetParam() == 4000 ? 24u : 40u);
  ASSERT_TRUE(cache_.loaded());
  // Label 4 is text row 191 of the controller's list.
  EXPECT_EQ(cache_.Label(4), "Station");
  // The first eleven fault texts lose their blanks, the others keep them.
  EXPECT_EQ(cache_.Fault(4), "Fejl 4");
  EXPECT_EQ(cache_.Fault(14), "  Fejl 14 ");
  // This screen loads 19 status texts: the 20th stays empty.
  EXPECT_EQ(cache_.StationStatus(false, 19), "Status 19");
  EXPECT_EQ(cache_.StationStatus(false, 20), "");

  // A second opening reads no texts again.
  const size_t text_reads = bench_.To(Layout().text_register).size();
  StationActivity again(node_, cache_);
  ASSERT_EQ(again.Open().ToString(), Status::Ok().ToString());
  EXPECT_EQ(bench_.To(Layout().text_register).size(), text_reads);
}

TEST_P(StationActivityTest, ShowsTheSowInTheStationWithHerFeedAndRest) {
  StationActivity activity(node_, cache_);
  ASSERT_EQ(activity.Open().ToString(), Status::Ok().ToString());
  // The first Refresh reads the sow values because last_slot_ starts at -1.
  ASSERT_TRUE(activity.Refresh().ok());
  const StationActivityView& v = activity.view();
  EXPECT_EQ(v.state, StationState::kSow);
  EXPECT_EQ(v.sow_number, "1234");
  EXPECT_EQ(v.transponder, "987654");
  EXPECT_EQ(v.ration, "3.25");
  // Rest is ration minus eaten, so the sample's two eaten floats add up to 1.25.
  EXPECT_EQ(v.rest, "2.00");
  EXPECT_EQ(v.status_text, "Status 2");  // status code 2: the second status text
  EXPECT_TRUE(v.seconds_visible);
  // -12 means the record time lies 12 seconds before the clock.
  EXPECT_EQ(v.seconds, -12);

  // The sow values are read once per sow; what she ate is read every time.
  const size_t sow_reads = bench_.To(Layout().sow_number_register).size();
  ASSERT_TRUE(activity.Refresh().ok());
  EXPECT_EQ(bench_.To(Layout().sow_number_register).size(), sow_reads);
  // Two refreshes read the eaten amount twice but the sow values once.
  EXPECT_EQ(bench_.To(Layout().eaten_register).size(), 2u);
}

TEST_P(StationActivityTest, EmptyAndFaultStations) {
  StationActivity activity(node_, cache_);
  ASSERT_EQ(activity.Open().ToString(), Status::Ok().ToString());
  // Station 2 is empty in the sample, so minutes are derived on every refresh.
  activity.ChooseStation(2);
  struct Case {
    int32_t seconds;
    int32_t minutes;
  };
  // The cases follow MinutesEmpty: -90 gives 2, 6100 falls below -100 minutes and gives 9999, and
  // 100 rounds to a negative number and gives 0.
  for (const Case c : {Case{-90, 2}, Case{6100, 9999}, Case{100, 0}}) {
    SetStation2Time(c.seconds);
    ASSERT_TRUE(activity.Refresh().ok());
    EXPECT_EQ(activity.view().state, StationState::kEmpty);
    EXPECT_EQ(activity.view().minutes, c.minutes) << c.seconds;
    // Status code 1: the seconds are not shown.
    EXPECT_FALSE(activity.view().seconds_visible);
  }
  // Station 3 has a fault, so its text is Fault(10 + status), here text 14. That text keeps its
  // blanks because it is beyond the first eleven. The station's minutes still come from
  // MinutesEmpty because no sow is shown.
  activity.ChooseStation(3);
  ASSERT_TRUE(activity.Refresh().ok());
  EXPECT_EQ(activity.view().state, StationState::kFault);
  EXPECT_EQ(activity.view().status_text, "  Fejl 14 ");
  EXPECT_FALSE(activity.view().seconds_visible);
  EXPECT_EQ(activity.view().minutes, 10);
}

TEST_P(StationActivityTest, NumbersOutsideTheTablesShowUnknownTexts) {
  StationActivity activity(node_, cache_);
  ASSERT_EQ(activity.Open().ToString(), Status::Ok().ToString());
  const uint16_t reg = Layout().record_register;
  struct Case {
    uint8_t fault, status;
    const char* text;
  };
  activity.ChooseStation(2);
  for (const Case c : {Case{0, 0, ""}, Case{0, 21, "???"}, Case{0, 255, "???"}, Case{1, 39, "  Fejl 49 "},
                       Case{1, 40, "???"}}) {
    veltrano::testing::PutByte(bench_.gateway(), kNode, reg, 20, c.fault);
    veltrano::testing::PutByte(bench_.gateway(), kNode, reg, 21, c.status);
    ASSERT_TRUE(activity.Refresh().ok());
    EXPECT_EQ(activity.view().status_text, c.text) << int{c.fault} << " " << int{c.status};
  }
  // A sow slot beyond the sow tables reads nothing and shows "???".
  activity.ChooseStation(1);
  veltrano::testing::PutInt16(bench_.gateway(), kNode, reg, 2, 32000);
  ASSERT_TRUE(activity.Refresh().ok());
  EXPECT_EQ(activity.view().state, StationState::kSow);
  EXPECT_EQ(activity.view().sow_number, "???");
}

TEST_P(StationActivityTest, ResetWritesTheStationNumber) {
  StationActivity activity(node_, cache_);
  ASSERT_EQ(activity.Open().ToString(), Status::Ok().ToString());
  activity.ChooseStation(5);
  ASSERT_TRUE(activity.ResetStation().ok());
  // The register holds the int16 5 in big-endian order.
  EXPECT_THAT(bench_.gateway().Register(kNode, Layout().reset_register), ElementsAre(0, 5));
}

INSTANTIATE_TEST_SUITE_P(Generations, StationActivityTest, ::testing::Values(int16_t{4000}, int16_t{410}));

TEST(StationTextCacheTest, ALanguageBeyondTheRegisterLoadsEmptyTexts) {
  GatewayLink bench(kNode);
  veltrano::testing::SeedStationController(bench.gateway(), kNode, 4000);
  // With language 10 the 4000's text tables would lie beyond the register, so Load clears the
  // cache, marks it loaded and never reads text register 266.
  veltrano::testing::PutByte(bench.gateway(), kNode, 133, 0, 10);  // 10 x 6500 is past 65535
  StationTextCache cache;
  ASSERT_TRUE(cache.Load(ControllerNode(bench.link(), kNode), StationLayoutFor(4000), 20).ok());
  EXPECT_TRUE(cache.loaded());
  EXPECT_EQ(cache.Label(4), "");
  EXPECT_TRUE(bench.To(266).empty());
}

TEST(StationTextCacheTest, AFailedLoadLeavesTheCacheForTheNextOpening) {
  GatewayLink bench(kNode);
  veltrano::testing::SeedStationController(bench.gateway(), kNode, 4000);
  StationTextCache cache;
  // Dropped answers make the first text read fail. The cache stays unloaded, so the next Load
  // reads everything again, this time with 20 statuses.
  bench.gateway().DropAnswers(1000);
  EXPECT_FALSE(cache.Load(ControllerNode(bench.link(), kNode), StationLayoutFor(4000), 19).ok());
  EXPECT_FALSE(cache.loaded());
  bench.gateway().DropAnswers(0);
  ASSERT_TRUE(cache.Load(ControllerNode(bench.link(), kNode), StationLayoutFor(4000), 20).ok());
  EXPECT_EQ(cache.StationStatus(false, 20), "Status 20");
}

TEST(StationMonitorTest, TapsOnThePicture) {
  struct Case {
    int x, y;
    MonitorTap::Kind kind;
    int code;
  };
  // Points just beside a target, such as (170,180) next to (180,180), give nothing; (5,5) asks for
  // the picture's depth.
  const Case cases[] = {
      {130, 180, MonitorTap::kCommand, 26}, {180, 180, MonitorTap::kCommand, 28},
      {94, 172, MonitorTap::kCommand, 25},  {165, 193, MonitorTap::kCommand, 27},
      {101, 17, MonitorTap::kCommand, 3},   {222, 117, MonitorTap::kCommand, 15},
      {38, 149, MonitorTap::kCommand, 18},  {5, 5, MonitorTap::kPictureInfo, 0},
      {170, 180, MonitorTap::kNothing, 0},  {11, 5, MonitorTap::kNothing, 0},
  };
  for (const Case& c : cases) {
    const MonitorTap tap = TapOnPicture(c.x, c.y);
    EXPECT_EQ(tap.kind, c.kind) << c.x << "," << c.y;
    EXPECT_EQ(tap.code, c.code) << c.x << "," << c.y;
  }
  // ModeChoiceCode(chosen, shown) gives no command for the shown mode, 13 for choosing 3 while 2
  // is shown, and 1 for choosing 0 while 9 is shown.
  EXPECT_EQ(ModeChoiceCode(2, 2), std::nullopt);
  EXPECT_EQ(ModeChoiceCode(3, 2), 13);
  EXPECT_EQ(ModeChoiceCode(0, 9), 1);
  EXPECT_EQ(PictureInfoText(8), "BitsPixel=8, pixels=1");
  EXPECT_EQ(PictureInfoText(16), "BitsPixel=16, pixels=2");
}

TEST(StationMonitorTest, ReadsModeAndSignalsAndSendsCommands) {
  GatewayLink bench(kNode);
  // Station 2: signal_bits 6, 16 and 25 (bytes 20-23 little-endian), mode 4.
  const uint32_t signal_bits = (1u << 6) | (1u << 16) | (1u << 25);
  const uint8_t bytes[] = {static_cast<uint8_t>(signal_bits), static_cast<uint8_t>(signal_bits >> 8),
                           static_cast<uint8_t>(signal_bits >> 16), static_cast<uint8_t>(signal_bits >> 24), 4};
  // Station 2's status block starts at offset 40; its bytes 20-24 hold the signal bits and the
  // mode.
  bench.gateway().SetRegisterBytes(kNode, kMonitorRegister, 40 + 20, bytes);
  StationMonitor monitor(ControllerNode(bench.link(), kNode), 2);
  const Result<MonitorStatus> status = monitor.Read();
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status->mode, 4);
  std::vector<int> bits;
  for (const MonitorMark& m : MarksOf(status->signal_bits)) bits.push_back(m.bit);
  // The marks come in MarksOf's own order, which is not ascending bit order.
  EXPECT_THAT(bits, ElementsAre(16, 6, 25));
  ASSERT_EQ(bench.To(kMonitorRegister).size(), 1u);
  EXPECT_EQ(bench.To(kMonitorRegister)[0].offset, 40);

  ASSERT_TRUE(monitor.SendCommand(*ModeChoiceCode(3, 4)).ok());
  // The command register holds the station number followed by the command code; stop is 22.
  EXPECT_THAT(bench.gateway().Register(kNode, kMonitorCommandRegister), ElementsAre(2, 13));
  ASSERT_TRUE(monitor.SendCommand(kStopCode).ok());
  EXPECT_THAT(bench.gateway().Register(kNode, kMonitorCommandRegister), ElementsAre(2, 22));
}

TEST(StationMinutesTest, MinutesEmpty) {
  EXPECT_EQ(MinutesEmpty(-90), 2);
  EXPECT_EQ(MinutesEmpty(6100), 9999);
  EXPECT_EQ(MinutesEmpty(100), 0);
  // The 64-bit arithmetic gives INT32_MAX / 60 for INT32_MIN seconds rather than overflowing.
  EXPECT_EQ(MinutesEmpty(std::numeric_limits<int32_t>::min()), std::numeric_limits<int32_t>::max() / 60);
  StationRecordFields far;
  far.time = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(StationSeconds(far, std::numeric_limits<int32_t>::max(), 4000), -16777215);
}

}  // namespace
}  // namespace veltrano::trugo
