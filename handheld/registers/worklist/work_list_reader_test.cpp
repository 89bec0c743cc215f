/*
 * Tests the tag reader against a test herd written to disk. It covers tag matching, adding and
 * ticking rows, feeding-adjustment steps written to the station file, the piglet limits of a
 * farrowed sow, card modes and the medicine list's candidate flow. FakePanel keeps the last text
 * per line and alignment and appends every light and indicator change, so tests assert on what is
 * shown and on light sequences.
 */
#include "handheld/registers/worklist/work_list_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "handheld/registers/testing/work_list_test_herd.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

// A MultiReader's display and lights, as the reader would show them.
class FakePanel : public ReaderPanel {
 public:
  bool IsMultiReader() const override { return multi; }
  // The column is ignored, so texts on the same line and alignment overwrite each other and only
  // the last stays.
  void ShowText(int line, int, std::string_view text, int align) override {
    shown[{line, align}] = std::string(text);
  }
  void SetLight(char mode) override { lights += mode; }
  void SetIndicator(char mode) override { indicator += mode; }
  void ClearDisplay() override { shown.clear(); }
  // operator[] returns an empty string for a slot never written.
  std::string At(int line, int align) { return shown[{line, align}]; }

  // Defaults to a MultiReader so values are shown unless a test turns this off.
  bool multi = true;
  std::map<std::pair<int, int>, std::string> shown;
  std::string lights, indicator;
};

// Takes the first menu entry with the kind and rule list. A miss is recorded as a failure, and a
// default entry lets the test continue.
WorkListEntry EntryOfRuleList(SowWorkList& list, WorkListKind kind, int rule_list = 0) {
  for (const WorkListEntry& e : list.Menu()) {
    if (e.kind == kind && e.rule_list == rule_list) return e;
  }
  ADD_FAILURE();
  return {};
}

TEST(WorkListReaderTagTest, MalformedOrEmptyTagsMatchNoSow) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  // Sow 1 carries tag 0, so the tag-0 lookup below shows that 0 is refused rather than matched.
  set.sow_table().at(1).set_transponder(0);
  set.sow_table().at(2).set_transponder(777);
  set.sow_table().at(3).set_text_transponder("12-5");
  const SowTable& table = set.sow_table();
  EXPECT_EQ(FindSowByReadTag(table, false, 777, ""), 2);
  EXPECT_EQ(FindSowByReadTag(table, false, 0, ""), -1);  // sows without a tag carry 0
  EXPECT_EQ(FindSowByReadTag(table, true, 0, "12-5"), 3);
  // Each of these fails WellFormedTextTag, so no sow is scanned.
  for (const char* bad : {"", "12--5", "-12", "12-", "12a5", "1-2-5"}) {
    EXPECT_EQ(FindSowByReadTag(table, true, 0, bad), -1) << bad;
  }
}

TEST(WorkListReaderTest, ATagAddsARowOnlyOnTheScannedListsAndTicksARuleRow) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  FakePanel panel;
  WorkListReader reader(list, panel);
  ASSERT_TRUE(list.BuildList(EntryOfRuleList(list, WorkListKind::kRule, 2)).ok());
  // Index 3 is sow number 4. The rule list is not a sows or feeding list, so no row is added, but
  // her number is still shown.
  EXPECT_EQ(*reader.OnKnownSow(3), -1);  // sow 4 is not on the scan list
  EXPECT_EQ(list.rows().size(), 3u);
  EXPECT_EQ(panel.At(0, kAlignRight), "4");
  EXPECT_EQ(*reader.OnKnownSow(1), 1);  // sow 2: ticked, her work item appended
  EXPECT_TRUE(list.rows()[1].checked());
  EXPECT_EQ(list.rows()[1].event_position, 5);
  EXPECT_EQ(*reader.OnKnownSow(1), 1);  // again: already ticked, the light flashes
  // 'e' from the first tick, 'f' from the repeat read.
  EXPECT_EQ(panel.lights, "ef");

  // The sows list adds the unknown sow as a ticked row, counted in both done and total.
  ASSERT_TRUE(list.BuildList(EntryOfRuleList(list, WorkListKind::kSows)).ok());
  EXPECT_EQ(*reader.OnKnownSow(3), 0);
  EXPECT_TRUE(list.rows()[0].checked());
  EXPECT_EQ(list.done(), 1);
  EXPECT_EQ(list.total(), 1);
}

TEST(WorkListReaderTest, FeedingAdjustmentKeysStepTheDeviationByFiveWithinItsRange) {
  WorkListHerd herd(CurrentTestName());
  Bytes record = TransBytes(1, 3, 0, 0);
  // Byte 5 is the Trans deviation that the adjustment keys step by 5.
  record[5] = 45;
  herd.trans = std::vector<Bytes>(6, record);
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  FakePanel panel;
  WorkListReader reader(list, panel);
  ASSERT_TRUE(list.BuildList(EntryOfRuleList(list, WorkListKind::kFeedingAdjustment)).ok());
  ASSERT_EQ(*reader.OnKnownSow(0), 0);
  EXPECT_TRUE(reader.showing_values());
  EXPECT_EQ(panel.At(2, kAlignLeft), "0  0.00   45");
  EXPECT_EQ(panel.At(3, kAlignLeft), "-5");
  ASSERT_TRUE(reader.OnKey(kReaderRightKey).ok());
  // The first record starts 12 bytes into the file, so byte 12 + 5 is its deviation.
  EXPECT_EQ(static_cast<int8_t>(ReadFile(herd.Data() / "Trans.dat")[12 + 5]), 50);
  EXPECT_EQ(panel.At(2, kAlignRight), "50");
  ASSERT_TRUE(reader.OnKey(kReaderRightKey).ok());
  EXPECT_EQ(static_cast<int8_t>(ReadFile(herd.Data() / "Trans.dat")[12 + 5]), 50);
  // 0x20 is the change bit ReaderFeedingValueOf gives this value.
  EXPECT_EQ(Le16At(ReadFile(herd.Data() / "Trans.dat"), 12) & 0x20, 0x20);
  // From 50, twenty presses reach -50, and the remaining five are stopped by the bound.
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(reader.OnKey(kReaderLeftKey).ok());
  EXPECT_EQ(static_cast<int8_t>(ReadFile(herd.Data() / "Trans.dat")[12 + 5]), -50);
  const std::string lights = panel.lights;
  ASSERT_TRUE(reader.OnKey(3).ok());  // another key: only the lights
  EXPECT_EQ(static_cast<int8_t>(ReadFile(herd.Data() / "Trans.dat")[12 + 5]), -50);
  // The ignored key adds only the '0' light.
  EXPECT_EQ(panel.lights, lights + "0");
  EXPECT_EQ(panel.indicator.back(), 'f');
}

TEST(WorkListReaderTest, FarrowedSowsPigletsStayWithinOneToTwentyNine) {
  WorkListHerd herd(CurrentTestName());
  herd.sows[3].piglets = 29;  // sow 4, farrowed 12 days ago
  Bytes farrowing = EventBytes(4, 3, kToday - 12, {0, 12, 0, 0, 0, 0, 0, 2, 0});
  herd.desktop_events.push_back(farrowing);  // the desktop's records stay sorted by sow
  herd.AddRule(3, "Grise", 10, 20, kRepeatNotTracked, kActionEdit);
  herd.settings[62 + 3 * 640 + 23] = 0x10;  // MultiReader
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  FakePanel panel;
  WorkListReader reader(list, panel);
  ASSERT_TRUE(list.BuildList(EntryOfRuleList(list, WorkListKind::kRule, 3)).ok());
  // The rule edits on a farrowed list with a MultiReader, so the latest farrowing event is shown
  // and kept pending.
  ASSERT_EQ(*reader.OnKnownSow(3), 0);
  ASSERT_TRUE(reader.pending_event().has_value());
  EXPECT_EQ(reader.card_mode(), 0);  // the MultiReader takes the input: no card
  EXPECT_EQ(panel.At(2, kAlignLeft), "12    29   2");
  // The right key at 29 leaves the count but still rewrites the event.
  ASSERT_TRUE(reader.OnKey(kReaderRightKey).ok());  // 29 is the most
  EXPECT_EQ(set.sow_table().at(3).piglets_with_sow(), 29);
  ASSERT_TRUE(reader.OnKey(kReaderLeftKey).ok());
  EXPECT_EQ(set.sow_table().at(3).piglets_with_sow(), 28);
  const Bytes haen = ReadFile(herd.Data() / "Haen.dat");
  const size_t at = 12 + 4 * 44;
  // Fostered followed the count down from 2 to 1.
  EXPECT_EQ(Le16At(haen, at + 18), 1);
  EXPECT_EQ(haen[at + 2], 3 | 0x20);
  // AdjustPiglets redraws with its own spacing, unlike the first display.
  EXPECT_EQ(panel.At(2, kAlignLeft), "12   28    1");
  EXPECT_EQ(list.rows()[0].cells[kColPiglets].text, "28");
}

TEST(WorkListReaderTest, ATagOpensTheCardOnlyForTheWorkItemItAppends) {
  WorkListHerd herd(CurrentTestName());
  herd.AddRule(2, "Loeb", 10, 20, kRepeatNotTracked, kActionMating);
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  FakePanel panel;
  WorkListReader reader(list, panel);
  WorkListEntry entry;
  for (const WorkListEntry& e : list.Menu()) {
    if (e.kind == WorkListKind::kRule && e.rule_list == 2 && e.rule_index == 2) entry = e;
  }
  ASSERT_TRUE(list.BuildList(entry).ok());
  // The mating rule is not in multi-reader mode, so the tag ticks the row and asks for the card.
  const int row = *reader.OnKnownSow(1);
  ASSERT_GE(row, 0);
  EXPECT_TRUE(list.rows()[static_cast<size_t>(row)].checked());
  EXPECT_EQ(reader.card_mode(), kActionMating - 1);
  EXPECT_EQ(panel.lights, "1");
  // The second read finds the row ticked; OnKnownSow reset card_mode_ to 0 and sets no new one.
  EXPECT_EQ(*reader.OnKnownSow(1), row);  // read again: already done, no second card
  EXPECT_EQ(reader.card_mode(), 0);
}

// The medicine list: a read sow's unticked courses are offered one by one on
// the MultiReader; the right key registers the one shown, the left key shows
// the next; a sow with nothing due is offered her card.
TEST(WorkListReaderTest, MedicineCandidatesRegisterFromTheReaderKeys) {
  WorkListHerd herd(CurrentTestName());
  // The opening treatment of sow 4, after the desktop's other records.
  herd.desktop_events.push_back(EventBytes(4, 7, kToday - 5, {0, 0xE9, 0x03, 0, 0, 30, 0}));
  // Sow 4 has two courses due today; sow 2's only course is already done.
  herd.courses = {CourseBytes(4, kToday, 1001, 2, 0, /*start=*/4), CourseBytes(4, kToday, 1002, 2, 0, 4),
                  CourseBytes(2, kToday, 1003, 1, 0, 0, /*done=*/5)};
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  FakePanel panel;
  WorkListReader reader(list, panel);
  ASSERT_TRUE(list.BuildList(EntryOfRuleList(list, WorkListKind::kMedicine)).ok());
  ASSERT_EQ(list.rows().size(), 3u);
  ASSERT_EQ(list.done(), 1);

  // Sow 4: two candidates, the bottom one first.
  EXPECT_EQ(*reader.OnKnownSow(3), 1);
  EXPECT_THAT(reader.candidates(), ::testing::ElementsAre(1, 0));
  EXPECT_TRUE(reader.showing_values());
  EXPECT_EQ(panel.lights, "e");
  EXPECT_EQ(panel.At(1, kAlignLeft), "J.Id");
  EXPECT_EQ(panel.At(1, kAlignRight), "1002");
  EXPECT_EQ(panel.At(3, kAlignLeft), "+1");
  EXPECT_EQ(panel.At(3, kAlignCentre), "Nej");
  EXPECT_EQ(panel.At(3, kAlignRight), " Ja");
  ASSERT_EQ(*reader.OnKey(kReaderLeftKey), ReaderKeyResult::kDone);
  EXPECT_EQ(panel.At(1, kAlignRight), "1001");
  EXPECT_EQ(reader.current_candidate(), 0);
  // The right key registers the shown candidate, row 0, and the other stays unticked.
  ASSERT_EQ(*reader.OnKey(kReaderRightKey), ReaderKeyResult::kDone);  // 1001 registered
  EXPECT_TRUE(list.rows()[0].checked());
  EXPECT_FALSE(list.rows()[1].checked());
  EXPECT_EQ(list.done(), 2);
  EXPECT_EQ(Le32At(herd.HaenBytes(), 4), 2);  // the copied treatment was appended
  EXPECT_EQ(panel.At(1, kAlignRight), "1002");
  EXPECT_EQ(panel.At(3, kAlignLeft), "   ");  // one left: no "+1"
  ASSERT_EQ(*reader.OnKey(kReaderRightKey), ReaderKeyResult::kDone);
  EXPECT_TRUE(list.rows()[1].checked());
  EXPECT_EQ(list.done(), 3);
  EXPECT_FALSE(reader.showing_values());
  EXPECT_EQ(panel.At(3, kAlignCentre), " OK ");
  // showing_ went false after the last candidate, so this key is ignored and nothing more is
  // appended.
  ASSERT_EQ(*reader.OnKey(kReaderRightKey), ReaderKeyResult::kDone);  // nothing left to register
  EXPECT_EQ(Le32At(herd.HaenBytes(), 4), 3);

  // Sow 2: her course is done; the light flashes and nothing is asked.
  panel.lights.clear();
  // Her only row is ticked, so it is returned with the 'f' light and no prompt.
  EXPECT_EQ(*reader.OnKnownSow(1), 2);
  EXPECT_FALSE(reader.showing_values());
  EXPECT_EQ(panel.lights, "f");

  // Sow 5: nothing due; the right key asks for her card.
  EXPECT_EQ(*reader.OnKnownSow(4), -1);
  EXPECT_TRUE(reader.showing_values());
  EXPECT_EQ(panel.At(1, kAlignLeft), "Ingen behand");
  EXPECT_EQ(panel.lights.back(), 'm');
  // The left key on the prompt does nothing; only the right key opens the card.
  ASSERT_EQ(*reader.OnKey(kReaderLeftKey), ReaderKeyResult::kDone);
  ASSERT_EQ(*reader.OnKey(kReaderRightKey), ReaderKeyResult::kOpenMedicineCard);
  EXPECT_EQ(reader.sow_index(), 4);
  EXPECT_FALSE(reader.showing_values());
  EXPECT_TRUE(panel.shown.empty());
  EXPECT_EQ(panel.lights.back(), '1');

  // On a reader without a display the candidate is found, nothing asked.
  CourseFileSteps steps(set);
  // Unticks row 0 so sow 4 again has a candidate for the reader without a display.
  ASSERT_TRUE(list.EditMedicine(0, kColDone, "", false, steps).ok());
  panel.multi = false;
  panel.lights.clear();
  EXPECT_EQ(*reader.OnKnownSow(3), 0);
  EXPECT_FALSE(reader.showing_values());
  EXPECT_EQ(panel.lights, "e");
}

}  // namespace
}  // namespace veltrano::trugo
