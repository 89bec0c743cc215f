/*
 * Tests the sow card's navigation rules against a real sow file. Each test writes Soer.dat and the
 * settings file into its own folder and opens them through a DataFileSet. It then checks stepping,
 * pen order, number cleaning, tag search, and creating or tagging a sow against the loaded sow
 * table. A fixed clock keeps today's day number stable, and a write-fault file system lets a test
 * make writes to Soer.dat fail.
 */
#include "handheld/sowcard/sow_navigation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/write_fault_file_system.h"
#include "handheld/sowcard/tag_reading.h"
#include "handheld/resources/texts/text_table.h"
#include "platform/base/clock.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// One sow as Open writes her: her number, her current pen and her text tag are copied without a
// terminator, and `tag` is her numeric transponder.
struct SowSpec {
  const char* number;
  const char* pen;
  int32_t tag;
  const char* text_tag;
};

class SowNavigationTest : public ::testing::Test {
 protected:
  SowNavigationTest()
      : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        clock_(LocalTime{2024, 3, 1}),
        clock_guard_(&clock_) {
    fs::create_directories(Data());
  }
  // Writes one record per spec, passing SowBytes 1, 2, ... in order, and then opens the set. A
  // failed open is only reported by EXPECT_TRUE, so the set is still returned.
  DataFileSet& Open(const std::vector<SowSpec>& sows) {
    Bytes soer = HeaderBytes(static_cast<int32_t>(sows.size()), 0, 1);
    for (size_t i = 0; i < sows.size(); ++i) {
      Bytes b = SowBytes(static_cast<int>(i + 1), sows[i].number);
      // Within each record the pen goes at byte 44, the transponder at 28 and the text tag at 80.
      std::copy_n(sows[i].pen, std::strlen(sows[i].pen), b.begin() + 44);
      StoreLe32(&b[28], sows[i].tag);
      std::copy_n(sows[i].text_tag, std::strlen(sows[i].text_tag), b.begin() + 80);
      Append(soer, b);
    }
    WriteFile(Data() / "Soer.dat", soer);
    WriteFile(Data() / "Herdwise.dat", SettingsBytes());
    EXPECT_TRUE(set_.OpenDataFiles());
    return set_;
  }
  fs::path Data() const { return root_ / "My Documents"; }

  // Members are built in declaration order, so the folder, the clock and the fault flag exist
  // before set_, which takes the root and the fault system. Writes to Soer.dat fail while fail_ is
  // true.
  fs::path root_;
  FixedClock clock_;
  ScopedClockOverride clock_guard_;
  bool fail_ = false;
  WriteFaultFileSystem faulty_{"Soer.dat", &fail_};
  ScriptedPrompts prompts_;
  DataFileSet set_{DeviceRoot{root_}, faulty_, prompts_};
};

TEST(StepSowIndexTest, StepsStopAtTheEndsAndStartFromNoSow) {
  EXPECT_EQ(StepSowIndex(-1, 3, false), 2);
  EXPECT_EQ(StepSowIndex(-1, 3, true), 0);
  EXPECT_EQ(StepSowIndex(0, 3, false), 0);
  EXPECT_EQ(StepSowIndex(1, 3, false), 0);
  EXPECT_EQ(StepSowIndex(2, 3, true), 2);
  // With no sows there is nothing to step to, even from -1.
  EXPECT_EQ(StepSowIndex(-1, 0, true), -1);
}

TEST_F(SowNavigationTest, PenOrderSortsByPenLengthThenTextThenTableOrderAndWraps) {
  // The pens are 12, 9, 10 and 9. The one-character pens come first in table order (sows 1 and 3),
  // then 10 before 12, giving 1, 3, 2, 0. Sow 2 therefore sits at position 2.
  DataFileSet& set = Open({{"1", "12", 0, ""}, {"2", "9", 0, ""}, {"3", "10", 0, ""}, {"4", "9", 0, ""}});
  PenOrder order;
  order.Build(set.sow_table(), 2);
  std::vector<int> indexes;
  for (int p = 0; p < order.count(); ++p) indexes.push_back(order.at(p).index);
  EXPECT_THAT(indexes, ElementsAre(1, 3, 2, 0));
  EXPECT_EQ(order.position(), 2);
  EXPECT_EQ(order.Step(true), 0);
  EXPECT_EQ(order.Step(true), 1);  // wraps to the first
  EXPECT_EQ(order.Step(false), 0);  // and back to the last
  // Sows 1 and 3 both carry pen 9; sow 1, at position 0, is the first of them.
  EXPECT_EQ(order.FirstOfPen("9"), 1);
  EXPECT_EQ(order.position(), 0);
  EXPECT_EQ(order.FirstOfPen("77"), -1);

  // A sow inserted later joins the order once it is rebuilt.
  ASSERT_TRUE(CreateNewSow(set, set.sow_table().FindSowIndex("5"), "5", "10").ok());
  // The new sow lands at index 4. Pen 1 is as short as 9 but sorts before it, so after the rebuild
  // she comes first.
  set.sow_table().at(4).set_current_pen("1");
  order.Build(set.sow_table(), 4);
  EXPECT_EQ(order.at(0).index, 4);
  EXPECT_EQ(order.position(), 0);

  PenOrder none;
  EXPECT_EQ(none.Step(true), -1);
}

TEST_F(SowNavigationTest, NewSowGetsTodayTheNumberAndTheTypedPen) {
  DataFileSet& set = Open({{"5", "1", 0, ""}, {"7", "1", 0, ""}});
  EXPECT_EQ(CleanSowNumber("  6  "), "6");
  // 6 lies between 5 and 7, so the index returned for the missing number is 1, and the new sow is
  // inserted there.
  const int index = set.sow_table().FindSowIndex("6");
  ASSERT_FALSE(set.sow_table().SowFound());
  ASSERT_TRUE(CreateNewSow(set, index, "6", "A3").ok());
  const SowRecord& sow = set.sow_table().at(1);
  EXPECT_EQ(sow.number(), "6");
  EXPECT_EQ(sow.entry_pen(), "A3");
  EXPECT_EQ(sow.kind_flags(), 1);
  EXPECT_EQ(sow.file_number(), 3);
  EXPECT_EQ(sow.entry_day(), TodayDayNumber());
}

TEST_F(SowNavigationTest, TagsFindTheirSowAndNeverMatchZeroOrEmpty) {
  DataFileSet& set = Open({{"1", "1", 0, ""}, {"2", "1", 4711, "ABCDEFGHIJKLMNOPQRST"}, {"3", "1", 4711, "X"}});
  // Sows 1 and 2 share 4711; the search stops at the first one in table order.
  EXPECT_EQ(FindSowByTag(set.sow_table(), false, 4711, ""), 1);
  // Sow 0 carries tag 0 and an empty text, yet neither of them finds her.
  EXPECT_EQ(FindSowByTag(set.sow_table(), false, 0, ""), -1);
  EXPECT_EQ(FindSowByTag(set.sow_table(), true, 0, ""), -1);
  EXPECT_EQ(FindSowByTag(set.sow_table(), true, 0, "ABCDEFGHIJKLMNOPQRST"), 1);  // all 20 bytes
  EXPECT_EQ(FindSowByTag(set.sow_table(), true, 0, "X"), 2);
}

TEST_F(SowNavigationTest, UnknownTagDialogResultsAndGivingATag) {
  EXPECT_EQ(DecodeNoTransponderResult(kNoTransponderNothing), -1);
  EXPECT_EQ(DecodeNoTransponderResult(2), 0);
  EXPECT_EQ(DecodeNoTransponderResult(999999), 999997);
  EXPECT_EQ(DecodeNoTransponderResult(1000003), 3);

  DataFileSet& set = Open({{"1", "1", 5, ""}, {"2", "1", 0, ""}});
  // The tag goes into table index 1 and into her record in Soer.dat: 12 header bytes, then 100
  // bytes per record, with the transponder at 28.
  ASSERT_TRUE(GiveTagToSow(set, 1, {false, 9001, "9001"}).ok());
  EXPECT_EQ(set.sow_table().at(1).transponder(), 9001);
  const Bytes soer = ReadFile(Data() / "Soer.dat");
  EXPECT_EQ(Le32At(soer, 12 + 100 + 28), 9001);
  EXPECT_EQ(Le16At(soer, 12 + 100 + 2), 0x21);
  // While Soer.dat writes fail, the call fails and sow 0 keeps her old tag 5.
  fail_ = true;
  EXPECT_FALSE(GiveTagToSow(set, 0, {false, 77, "77"}).ok());
  EXPECT_EQ(set.sow_table().at(0).transponder(), 5);
}

TEST(ReaderSummaryTest, LinesFollowTheStatusAndTheLastMainRow) {
  SowRecord sow;
  sow.set_number("4711");
  sow.set_piglets_with_sow(9);
  EventRecord partial;
  partial.set_kind_flags(kEventWeaning | kEventKindFlag);
  partial.set_weaned(4);
  auto lines = ReaderSummary(sow, kStatusFarrowed, 9000, &partial, kHerdDaysOff);
  EXPECT_EQ(lines[0].left, TableText(6, 42));
  EXPECT_EQ(lines[0].right, "4711");
  EXPECT_EQ(lines[1].left, TableText(7, 18));  // "Flex"
  EXPECT_EQ(lines[1].right, FormatDayNumber(9000).view());
  EXPECT_EQ(lines[2].right, "4");
  EXPECT_EQ(lines[3].right, "9");

  EventRecord mating;
  mating.set_kind_flags(kEventMating | kEventKindFlag);
  mating.set_boar(1, "B7");
  lines = ReaderSummary(sow, kStatusMated, 9000, &mating, kHerdDaysOff);
  EXPECT_EQ(lines[2].right, "B7");
  EXPECT_EQ(lines[3].right, TableText(2, 43));  // " Ja"
  lines = ReaderSummary(sow, kStatusEntered, 9000, nullptr, kHerdDaysOff);
  EXPECT_EQ(lines[1].left, TableText(4, 1));
  EXPECT_EQ(lines[3].left, "");
}

}  // namespace
}  // namespace veltrano::trugo
