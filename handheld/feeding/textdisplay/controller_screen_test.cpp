// The controller text display's rules against the gateway simulator.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/big_endian.h"
#include "handheld/feeding/textdisplay/controller_screen.h"
#include "testing/pnetgateway/controller_samples.h"
#include "testing/pnetgateway/gateway_link.h"

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;
using veltrano::testing::GatewayLink;

// The node address used both by the simulated gateway and by the ControllerNode under test.
constexpr uint8_t kScreenNode = 21;
// The controller clock the seeded simulator reports. A remote-view claim writes clock + 2560 =
// 502560, the bytes 00 07 AB 20.
constexpr int32_t kClock = 500000;

// A panel row from (column, text) pieces on blanks.
std::string RowOf(std::initializer_list<std::pair<int, std::string>> pieces) {
  // Pieces are laid over a row of kPanelColumns blanks. A later piece overwrites an earlier one
  // where they overlap.
  std::string row(kPanelColumns, ' ');
  for (const auto& [column, text] : pieces) row.replace(static_cast<size_t>(column), text.size(), text);
  return row;
}

// PanelNumber fills seven characters with a trailing blank, giving fewer decimals as the magnitude
// grows: 7.5 gives "7.5000 ", 250 gives "250.00 " and 12345 gives " 12345 ". The same x maps to a
// smaller column for bold letters, 36 against 39 at x = 200.
TEST(PanelTest, NumbersAndTapColumns) {
  EXPECT_EQ(PanelNumber(7.5f), "7.5000 ");
  EXPECT_EQ(PanelNumber(-7.5f), "-7.500 ");
  EXPECT_EQ(PanelNumber(12345.0f), " 12345 ");
  EXPECT_EQ(PanelNumber(250.0f), "250.00 ");
  EXPECT_EQ(PanelTapColumn(200, true), 36);
  EXPECT_EQ(PanelTapColumn(200, false), 39);
  EXPECT_EQ(PanelTapColumn(2, true), 0);

  // A value of 100 or more keeps typed = true but has no byte form. A comma is taken as the
  // decimal separator, so "42,7" gives 42.7 with byte 42.
  TypedValue typed = ParseTypedValue("150");
  EXPECT_TRUE(typed.typed);
  EXPECT_EQ(typed.byte, 255);
  EXPECT_EQ(ParseTypedValue("42,7").byte, 42);
  EXPECT_FLOAT_EQ(ParseTypedValue("42,7").value, 42.7f);
  // A negative value has no byte form either: it never wraps into one.
  EXPECT_EQ(ParseTypedValue("-5").byte, 255);
  EXPECT_FALSE(ParseTypedValue("").typed);

  // Put clips at the row end: only "ab" lands at columns 40 and 41, and it returns 42, the column
  // after the text. A row past the panel writes nothing and returns 0.
  PanelBuffer panel;
  EXPECT_EQ(panel.Put(0, 40, "abcdef"), 42);
  EXPECT_EQ(panel.Row(0).substr(38), "  ab");
  EXPECT_EQ(panel.Put(9, 0, "x"), 0);
}

TEST(PanelTest, FlagSlots) {
  struct Case {
    uint16_t a, b;
    std::array<int, 6> flags;  // -1 empty
    bool row6;
  };
  // Each case gives the status words A and B, the flag expected in slots 1 to 6, and whether row 6
  // shows its value. The last case leaves every slot empty.
  const Case cases[] = {
      {0x0000, 0x2000, {13, -1, -1, -1, -1, -1}, false},
      {0x8000, 0xA00C, {-1, 15, -1, 3, -1, 2}, false},
      {0x4000, 0x41E1, {-1, -1, 14, 6, 5, 0}, false},
      {0x0000, 0x0A02, {-1, -1, 1, -1, -1, -1}, true},
      {0x4000, 0x0800, {-1, -1, -1, -1, -1, -1}, false},
  };
  for (const Case& c : cases) {
    const FlagSlots places = ComputeFlagSlots(c.a, c.b);
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(places.places[static_cast<size_t>(k)].flag.value_or(-1), c.flags[static_cast<size_t>(k)])
          << std::hex << c.a << " " << c.b << " slot " << k + 1;
    }
    EXPECT_EQ(places.row6_value, c.row6) << std::hex << c.a << " " << c.b;
  }
  ControllerTexts texts;
  texts.flags[14] = "T\xC6ND";
  // An active slot shows its flag text in lower case, the byte 0xC6 included. An empty FlagSlot
  // shows 12 blanks.
  FlagSlot active{14, true};
  EXPECT_EQ(FlagSlotText(active, texts), "t\xE6nd");
  EXPECT_EQ(FlagSlotText(FlagSlot{}, texts), std::string(12, ' '));
}

class ControllerScreenTest : public ::testing::Test {
 protected:
  ControllerScreenTest() : bench_(kScreenNode), node_(bench_.link(), kScreenNode) {
    veltrano::testing::SeedDm5020Panel(bench_.gateway(), kScreenNode);
  }

  // The status register holds one 56-byte record per mixer, with mixer m starting at (m − 1) × 56.
  std::array<uint8_t, 56> Record(int m) {
    const std::vector<uint8_t> all = bench_.gateway().Register(kScreenNode, kMixerStatusRegister);
    std::array<uint8_t, 56> r{};
    std::copy_n(all.begin() + (m - 1) * 56, 56, r.begin());
    return r;
  }
  // Unlike SetRegisterBytes, SetMixerStatus makes the screen see a new record on its next refresh.
  void SetStatus(const std::array<uint8_t, 56>& r, int m = 1) {
    veltrano::testing::SetMixerStatus(bench_.gateway(), kScreenNode, m, r);
  }

  GatewayLink bench_;
  ControllerNode node_;
  ControllerTexts texts_;
};

TEST_F(ControllerScreenTest, OpensOnTheMixersInUseAndDrawsThePanel) {
  ControllerScreen screen(node_, texts_);
  ASSERT_TRUE(screen.Open().ok());
  // Mixers 3 and 5 are in use beside 1. A mixer not in use has type 255.
  EXPECT_THAT(screen.mixers(), ElementsAre(1, 3, 5));
  EXPECT_EQ(screen.mixer_type(5), 4);
  EXPECT_EQ(screen.mixer_type(7), 255);
  EXPECT_EQ(screen.TypeName(4), "362");
  EXPECT_TRUE(texts_.loaded);
  EXPECT_EQ(texts_.Label(35), " Blander nr ");
  EXPECT_EQ(texts_.Label(13), "???");
  // The remote view of mixer 1 claimed: clock + 2560.
  EXPECT_THAT(bench_.gateway().Register(kScreenNode, kRemoteViewRegister), ElementsAre(0x00, 0x07, 0xAB, 0x20));
  EXPECT_EQ(screen.pause(), 120);

  const PanelBuffer& p = screen.panel();
  EXPECT_EQ(p.Row(0), RowOf({{0, "Vaad"}, {13, "Tank  5 "}, {31, "Vent  3 / 7"}}));
  EXPECT_EQ(p.Row(1), RowOf({{0, "Kg i tank"}, {12, " 2450   Tid 12.30 "}}));
  EXPECT_EQ(p.Row(2), RowOf({{0, "Blander   Aut    N     4 Linje 2 "}}));
  EXPECT_EQ(p.Row(3), RowOf({{0, "Trin 8"}, {25, "Rum  10Min"}}));
  EXPECT_EQ(p.Row(4), RowOf({{0, "  Start    Nu       Rest     Slut"}}));
  EXPECT_EQ(p.Row(5), RowOf({{1, "1200.5 "}, {13, "250.00 "}, {23, "550.00 "}, {35, "800.00 "}}));
  EXPECT_EQ(p.Row(6), RowOf({{0, "Tid    2.0 t"}}));
  EXPECT_EQ(p.Row(7), std::string(kPanelColumns, ' '));

  // A second screen reads no texts again.
  const size_t text_reads = bench_.To(2858).size();
  ControllerScreen again(node_, texts_);
  ASSERT_TRUE(again.Open().ok());
  EXPECT_EQ(bench_.To(2858).size(), text_reads);
}

TEST_F(ControllerScreenTest, AnUnchangedCounterLeavesThePanelAsItIs) {
  ControllerScreen screen(node_, texts_);
  ASSERT_TRUE(screen.Open().ok());
  const std::string row1 = screen.panel().Row(1);
  std::array<uint8_t, 56> r = Record(1);
  PutBigEndianFloat(&r[34], -0.3f);
  // The bytes change but the counter does not, so RefreshPanel neither reads the record again nor
  // redraws row 1.
  bench_.gateway().SetRegisterBytes(kScreenNode, kMixerStatusRegister, 0, r);  // no counter change
  const size_t record_reads = bench_.To(kMixerStatusRegister).size();
  ASSERT_TRUE(screen.RefreshPanel().ok());
  EXPECT_EQ(screen.panel().Row(1), row1);
  EXPECT_EQ(bench_.To(kMixerStatusRegister).size(), record_reads);

  SetStatus(r);
  ASSERT_TRUE(screen.RefreshPanel().ok());
  // The float at record byte 34 feeds row 1, columns 12 to 16. Both −0.3 and −5 show as 0 while
  // the negative-amount flag is off.
  EXPECT_EQ(screen.panel().Row(1).substr(12, 5), "    0");
  PutBigEndianFloat(&r[34], -5.0f);
  SetStatus(r);
  ASSERT_TRUE(screen.RefreshPanel().ok());
  EXPECT_EQ(screen.panel().Row(1).substr(12, 5), "    0");

  // An int16 of 1 at block offset 2744 turns negatives on. Since the flag is read only in Open, a
  // new screen is needed to show −5.
  veltrano::testing::PutInt16(bench_.gateway(), kScreenNode, kMixerBlockRegister, 2744, 1);
  ControllerScreen negatives(node_, texts_);
  ASSERT_TRUE(negatives.Open().ok());
  EXPECT_EQ(negatives.panel().Row(1).substr(12, 5), "   -5");
}

TEST_F(ControllerScreenTest, AlarmRowsAndFlagTaps) {
  ControllerScreen screen(node_, texts_);
  ASSERT_TRUE(screen.Open().ok());
  // Alarm 3 takes its row-6 text from offset 238 (2 × 118 + 2) of the alarm-text register.
  veltrano::testing::PutText(bench_.gateway(), kScreenNode, kAlarmTextRegister, 2 * 118 + 2, 44, "Overl\xF8" "b tank");
  std::array<uint8_t, 56> r = Record(1);
  r[33] = 3;                    // S10: alarm 3
  PutBigEndian16(&r[0], 0x4000);   // A
  PutBigEndian32(&r[22], 0x0041);  // B: flags 0 and 6
  SetStatus(r);
  ASSERT_TRUE(screen.RefreshPanel().ok());
  EXPECT_EQ(screen.panel().Row(6), RowOf({{0, "Overl\xF8" "b tank"}}));
  EXPECT_EQ(screen.panel().Row(8), RowOf({{0, "FLAG6"}, {30, "FLAG0"}}));

  // Row 8, column 30: slot 6 (flag 0, not active in A) is switched on.
  ASSERT_TRUE(screen.Tap(8, 30, TypedValue{}).ok());
  EXPECT_THAT(bench_.gateway().Register(kScreenNode, kFlagCommandRegister), ElementsAre(1, 0, 1));
  // An empty slot writes nothing.
  const size_t writes = bench_.To(kFlagCommandRegister).size();
  // Column 15 of row 8 lies in no drawn slot, so the tap succeeds without writing.
  ASSERT_TRUE(screen.Tap(8, 15, TypedValue{}).ok());
  EXPECT_EQ(bench_.To(kFlagCommandRegister).size(), writes);

  // The alarm's end blanks rows 6-8.
  r[33] = 0;
  SetStatus(r);
  ASSERT_TRUE(screen.RefreshPanel().ok());
  EXPECT_EQ(screen.panel().Row(8), std::string(kPanelColumns, ' '));
}

TEST_F(ControllerScreenTest, TypedValuesAreWrittenWhereTheTapSays) {
  ControllerScreen screen(node_, texts_);
  ASSERT_TRUE(screen.Open().ok());
  // Row 3 shows the recipe time: a tap at its columns sets the time stamp
  // clock + 15360 x value.
  ASSERT_TRUE(screen.Tap(3, 38, ParseTypedValue("2")).ok());
  const std::vector<uint8_t> block = bench_.gateway().Register(kScreenNode, kMixerBlockRegister);
  EXPECT_EQ(GetBigEndian32(&block[98]), kClock + 30720);

  // Row 8 takes a byte only while the row-6 value is shown.
  std::array<uint8_t, 56> r = Record(1);
  r[33] = 1;
  PutBigEndian32(&r[22], 0x0800);
  SetStatus(r);
  // Row 6 shows this float from block offset 2364 as "Rest   321 kg".
  veltrano::testing::PutFloat(bench_.gateway(), kScreenNode, kMixerBlockRegister, 2364, 321.0f);
  ASSERT_TRUE(screen.RefreshPanel().ok());
  EXPECT_EQ(screen.panel().Row(6).substr(0, 20), "Rest   321 kg  pos 3");
  // 150 has no byte form: refused.
  ASSERT_TRUE(screen.Tap(8, 28, ParseTypedValue("150")).ok());
  // Block byte 6 stays 0 because 150 has no byte form, while 42 typed at column 29 is stored
  // there.
  EXPECT_EQ(bench_.gateway().Register(kScreenNode, kMixerBlockRegister)[6], 0);
  ASSERT_TRUE(screen.Tap(8, 29, ParseTypedValue("42")).ok());
  EXPECT_EQ(bench_.gateway().Register(kScreenNode, kMixerBlockRegister)[6], 42);
  // Column 10 of row 8 writes the float at offset 2364, the same value row 6 shows.
  ASSERT_TRUE(screen.Tap(8, 10, ParseTypedValue("12,5")).ok());
  EXPECT_FLOAT_EQ(GetBigEndianFloat(&bench_.gateway().Register(kScreenNode, kMixerBlockRegister)[2364]), 12.5f);
}

TEST_F(ControllerScreenTest, PauseAndMixerChange) {
  ControllerScreen screen(node_, texts_);
  ASSERT_TRUE(screen.Open().ok());
  // 1000 is above kPauseMax, so it is refused.
  EXPECT_FALSE(screen.WritePause(1000).ok());
  ASSERT_TRUE(screen.WritePause(45).ok());
  // The pause is written as four big-endian bytes, and pause() follows the written value.
  EXPECT_THAT(bench_.gateway().Register(kScreenNode, kPauseRegister), ElementsAre(0, 0, 0, 45));
  EXPECT_EQ(screen.pause(), 45);

  std::array<uint8_t, 56> r = Record(1);
  // S1 = 0 and S2 = 1 are placed in mixer 3's record, so the refresh after the change draws
  // "Stop".
  r[2] = 0;
  r[3] = 1;
  SetStatus(r, 3);
  ASSERT_TRUE(screen.ChangeMixer(3).ok());
  // Mixer 1 released with the bare clock, mixer 3 claimed.
  const std::vector<uint8_t> views = bench_.gateway().Register(kScreenNode, kRemoteViewRegister);
  // Each mixer has a 4-byte view slot at (m − 1) × 4. Mixer 1 gets the bare clock as its release,
  // and mixer 3 at offset 8 gets clock + 2560.
  EXPECT_EQ(GetBigEndian32(&views[0]), kClock);
  EXPECT_EQ(GetBigEndian32(&views[8]), kClock + 2560);
  // ChangeMixer leaves the panel blank until the next RefreshPanel.
  EXPECT_EQ(screen.panel().Row(2), std::string(kPanelColumns, ' '));
  ASSERT_TRUE(screen.RefreshPanel().ok());
  EXPECT_EQ(screen.panel().Row(2).substr(0, 4), "Stop");
}

TEST_F(ControllerScreenTest, NumbersOutsideTheTextTablesShowUnknown) {
  veltrano::testing::PutByte(bench_.gateway(), kScreenNode, kControllerLanguageRegister, 0, 2);
  ControllerScreen screen(node_, texts_);
  ASSERT_TRUE(screen.Open().ok());
  EXPECT_EQ(texts_.Step(8), "???");
  std::array<uint8_t, 56> r = Record(1);
  r[2] = 9;   // S1 beyond the seven states
  r[31] = 40;  // S8 beyond T35
  r[3] = 200;  // S2 beyond the 36 steps
  SetStatus(r);
  ASSERT_TRUE(screen.RefreshPanel().ok());
  EXPECT_EQ(screen.panel().Row(2).substr(0, 3), "???");
  EXPECT_EQ(screen.panel().Row(3).substr(0, 3), "???");
}

}  // namespace
}  // namespace veltrano::trugo
