/*
 * Exercises SowWorkList against a herd built fresh for each test. It checks which lists the menu
 * offers and how their texts read, which sows each list picks, and how existing work items tick
 * rows. It also checks how ticking, unticking and cell edits rewrite the handheld event file and
 * the course file. Each test opens a WorkListHerd named after the test, opens its DataFileSet,
 * then constructs the list for kToday. Rows exist only after BuildList is given a menu entry;
 * Rebuild repeats that entry with the current week shift. Byte checks read the event file as
 * 44-byte slots after 12 leading bytes, with a record count at byte 4.
 */
#include "handheld/registers/worklist/sow_work_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>

#include "handheld/registers/courses/treatment_courses.h"
#include "handheld/registers/testing/work_list_test_herd.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using ::testing::ElementsAre;

// Collects the sow-number cell text of every row, in row order, so whole lists compare in one
// assertion.
std::vector<std::string> SowNumbers(const SowWorkList& list) {
  std::vector<std::string> numbers;
  for (const WorkListRow& row : list.rows()) numbers.push_back(row.cells[kColSowNumber].text);
  return numbers;
}

// Collects each row's checked() state in row order; a row counts as done when it is checked.
std::vector<bool> Ticks(const SowWorkList& list) {
  std::vector<bool> ticks;
  for (const WorkListRow& row : list.rows()) ticks.push_back(row.checked());
  return ticks;
}

// Finds the menu entry with this kind and rule position. The zero defaults match entries that are
// not rule lists. When nothing matches, it records a non-fatal failure and returns a default
// entry, so the test goes on and fails at its next check.
WorkListEntry EntryOf(SowWorkList& list, WorkListKind kind, int rule_list = 0, int rule_index = 0) {
  for (const WorkListEntry& e : list.Menu()) {
    if (e.kind == kind && e.rule_list == rule_list && e.rule_index == rule_index) return e;
  }
  ADD_FAILURE() << "no such list";
  return {};
}

// A new list starts on the Find list with no rows, so the done counts are zero and the piglet line
// is empty.
TEST(SowWorkListTest, OpensOnAnEmptyFindList) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  EXPECT_EQ(list.current().kind, WorkListKind::kFind);
  EXPECT_EQ(list.current().text, "Find");
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(list.StatusLine(), Latin1("Udført 0 af 0 dyr"));
  EXPECT_EQ(list.PigletStatusLine(), "");
}

TEST(SowWorkListTest, MenuOffersTheListsTheFilesAndRulesAllow) {
  WorkListHerd herd(CurrentTestName());
  herd.courses = {CourseBytes(4, kToday, 1001)};
  herd.trans = std::vector<Bytes>(6, TransBytes(0, 0, 0, 0));
  // The trailing zero is passed as the litter argument.
  herd.AddRule(3, "Off", 0, 5, 0, 1, /*litter=*/0);  // inactive: no entry
  herd.AddRule(4, "Vacc", 0, 5, 0, 1);
  DataFileSet& set = herd.Open();
  // The change is made after Open, on the rules object the list is constructed with.
  herd.rules.rule(4, 0).SetNextDay(kToday - 1);  // past: cleared and not shown
  SowWorkList list(set, herd.rules, kToday);
  std::vector<std::string> texts;
  std::vector<int> codes;
  for (const WorkListEntry& e : list.Menu()) {
    texts.push_back(e.text);
    codes.push_back(e.code);
  }
  // Twelve entries: the fixed lists, then one entry per shown rule, each marked with a star.
  EXPECT_THAT(texts, ElementsAre("Find", Latin1("Søer"), Latin1("Skal udsættes"), Latin1("Brunst, ikke løbet"),
                                 Latin1("Dræg.Ckeck, negativ"),
                                 "Rest FE", "Foderplan", "Foder just.", "Medicin", "Scan *", "Check *", "Vacc *"));
  // The last entry, the rule list, carries code 11.
  EXPECT_EQ(codes.back(), 11);
  // Building the menu reset the past next day to 0 in the rules themselves, not only in the menu
  // text.
  EXPECT_EQ(herd.rules.rule(4, 0).NextDay(), 0);
  EXPECT_EQ(EntryOf(list, WorkListKind::kRule, 4, 0).RuleCode(), 4);
}

TEST(SowWorkListTest, MenuShowsANextDateInsteadOfTheWeekdayStar) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  herd.rules.rule(2, 0).SetNextDay(kToday + 2);  // 28 January 2021
  herd.rules.rule(2, 1).SetWeekdays(0x01);       // Monday only; today is a Sunday
  SowWorkList list(set, herd.rules, kToday);
  const std::vector<WorkListEntry> menu = list.Menu();
  // A future next day replaces the star with a short date, so "Scan " plus four characters gives
  // nine.
  EXPECT_EQ(menu[5].text.substr(0, 5), "Scan ");
  // The date takes the four characters after "Scan ", e.g. "Scan " + 4 = 9.
  EXPECT_EQ(menu[5].text.size(), 9u);
  // A weekday mask that excludes today drops the star and adds no date.
  EXPECT_EQ(menu[6].text, "Check");
}

TEST(SowWorkListTest, RuleListMarksRowsDoneFromDesktopAndHandheldItems) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kRule, 2, 0)).ok());
  // Sows 1, 2 and 5 fall inside rule (2, 0)'s window for today.
  EXPECT_THAT(SowNumbers(list), ElementsAre("1", "2", "5"));
  // Sows 1 and 5 already have a work item, so their rows start ticked.
  EXPECT_THAT(Ticks(list), ElementsAre(true, false, true));
  EXPECT_EQ(list.rows()[0].event_position, 0);  // the file's first record
  EXPECT_EQ(list.rows()[0].cells[kColPerson].text, "Bo");
  EXPECT_EQ(list.rows()[0].cells[kColPerson].background, kCellWhite);
  // -1 marks a row with no work item, and its person cell is greyed.
  EXPECT_EQ(list.rows()[1].event_position, -1);
  EXPECT_EQ(list.rows()[1].cells[kColPerson].background, kCellGrey);
  // Sow 5's item is record 4 of the file, and her person cell shows that item's name.
  EXPECT_EQ(list.rows()[2].event_position, 4);
  EXPECT_EQ(list.rows()[2].cells[kColPerson].text, "Ann");
  EXPECT_EQ(list.rows()[0].cells[kColSowNumber].background, kCellRed);  // cull mark
  // 2 ticked rows of 3 give the status line.
  EXPECT_EQ(list.StatusLine(), Latin1("Udført 2 af 3 dyr"));

  // Not tracked: the same items mark nothing.
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kRule, 2, 1)).ok());
  EXPECT_THAT(Ticks(list), ElementsAre(false, false, false));
  EXPECT_EQ(list.done(), 0);
}

TEST(SowWorkListTest, WeekShiftMovesTheWindow) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  // A shift of -1 moves the rule window one week back before the build.
  list.set_week_shift(-1);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kRule, 2, 0)).ok());
  EXPECT_THAT(SowNumbers(list), ElementsAre("1"));  // 13 days in status a week ago
  list.set_week_shift(1);
  // Rebuild repeats the last entry under the new shift of +1.
  ASSERT_TRUE(list.Rebuild().ok());
  EXPECT_THAT(SowNumbers(list), ElementsAre("5"));  // 19 days a week on
}

// Each mark list keeps only the sows whose mark bit is set, so in this herd the cull, heat and
// pregnancy lists hold one sow each. The Sows and Find lists come out empty, and total() always
// equals the row count.
TEST(SowWorkListTest, MarkListsTakeTheirMarkBit) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  struct Case {
    WorkListKind kind;
    std::vector<std::string> numbers;
  } cases[] = {{WorkListKind::kCull, {"1"}}, {WorkListKind::kHeatNotServed, {"4"}},
               {WorkListKind::kPregnancyNegative, {"6"}}, {WorkListKind::kSows, {}}, {WorkListKind::kFind, {}}};
  for (const Case& c : cases) {
    ASSERT_TRUE(list.BuildList(EntryOf(list, c.kind)).ok());
    EXPECT_EQ(SowNumbers(list), c.numbers);
    EXPECT_EQ(list.total(), static_cast<int>(c.numbers.size()));
  }
}

TEST(SowWorkListTest, RestFeedListTakesStationSowsAboveBothLimits) {
  WorkListHerd herd(CurrentTestName());
  // One record per sow in file order; the first argument of the first record is 0, unlike the
  // rest.
  herd.trans = {TransBytes(0, 3, 2.0f, 2.0f), TransBytes(1, 3, 2.0f, 1.5f), TransBytes(1, 4, 0.5f, 1.5f),
                TransBytes(1, 5, 1.0f, 0.9f), TransBytes(1, 0, 1.0f, 1.0f)};  // sow 6 has no record
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kRestFeed)).ok());
  // Only sows 2 and 5 pass both limits; sows 1, 3, 4 and 6 are left out.
  EXPECT_THAT(SowNumbers(list), ElementsAre("2", "5"));
  // Station 3 + 0: without DM5020 pens; station 0 leaves the cell empty.
  EXPECT_EQ(list.rows()[0].cells[kColPen].text, "3");
  EXPECT_EQ(list.rows()[1].cells[kColPen].text, "");
}

TEST(SowWorkListTest, MedicineListShowsTheCoursesDueOnTheShiftedDay) {
  WorkListHerd herd(CurrentTestName());
  // A handheld event for sow 4, dated yesterday, which ticks her finished course row.
  herd.handheld_events.push_back(EventBytes(4, 7, kToday - 1, {0, 0xE9, 0x03, 0, 0, 25, 0, 3, 0, 'O', 'l', 'e'}));
  // Two courses for sow 4 today, one for sow 2 tomorrow, and one for animal 99, which the herd
  // does not have.
  herd.courses = {CourseBytes(4, kToday, 1001), CourseBytes(2, kToday + 1, 1002, 2),
                  CourseBytes(4, kToday, 1003, 1, 0, 0, /*done=*/5), CourseBytes(99, kToday, 1001)};
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kMedicine)).ok());
  EXPECT_THAT(SowNumbers(list), ElementsAre("4", "4"));  // the unknown animal 99 has no row
  // The journal cell shows the course's number.
  EXPECT_EQ(list.rows()[0].cells[kColJournal].text, "1001");
  EXPECT_FALSE(list.rows()[0].checked());
  // An unticked course row leaves its amount empty.
  EXPECT_EQ(list.rows()[0].cells[kColAmount].text, "");
  EXPECT_TRUE(list.rows()[1].checked());
  // The ticked row takes its amount, pig count and person from the event.
  EXPECT_EQ(list.rows()[1].cells[kColAmount].text, "2.5");
  EXPECT_EQ(list.rows()[1].cells[kColPigs].text, "3");
  EXPECT_EQ(list.rows()[1].cells[kColPerson].text, "Ole");
  EXPECT_EQ(list.done(), 1);
  // The amount column is given a width once an amount is shown.
  EXPECT_EQ(list.column_widths()[kColAmount], 48);
  // RefillRow redraws a row from the data; it must not count a ticked row as done a second time.
  list.RefillRow(1, "");
  EXPECT_EQ(list.done(), 1);  // a refill counts nothing again
  // On the medicine list the shift moves the day, so shift 1 shows only sow 2's course due
  // tomorrow.
  list.set_week_shift(1);
  ASSERT_TRUE(list.Rebuild().ok());
  EXPECT_THAT(SowNumbers(list), ElementsAre("2"));
}

TEST(SowWorkListTest, MedicineTickCopiesTheOpeningEventAndUntickTakesItBack) {
  WorkListHerd herd(CurrentTestName());
  // The opening treatment of sow 4, as the desktop flagged it (deleted, changed).
  herd.desktop_events.push_back(EventBytes(4, 7 | 0x10 | 0x20, kToday - 5, {0, 0xE9, 0x03, 0, 0, 30, 0}));
  herd.courses = {CourseBytes(4, kToday, 1001, 2, 0, /*start=*/4)};
  DataFileSet& set = herd.Open();
  // The remembered last person is what a tick writes into the new event.
  set.remembered_texts().LastPerson = "Eva";
  SowWorkList list(set, herd.rules, kToday);
  // The course steps are made from the same file set and are passed to every medicine edit.
  CourseFileSteps steps(set);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kMedicine)).ok());
  ASSERT_EQ(list.rows().size(), 1u);

  // Ticking copies the opening event as a new record dated today.
  ASSERT_TRUE(list.EditMedicine(0, kColDone, "", true, steps).ok());
  Bytes haen = herd.HaenBytes();
  // The record count at byte 4 rises to 2.
  EXPECT_EQ(Le32At(haen, 4), 2);
  // The copy lands in slot 6: the 12 leading bytes plus six 44-byte records.
  const size_t at = 12 + 6 * 44;
  EXPECT_EQ(haen[at + 2], 7);  // no deleted or changed flag on the copy
  EXPECT_EQ(Le16At(haen, at + 4), kToday);
  // The amount is kept in tenths: 30 shows as "3.0" in the row.
  EXPECT_EQ(Le16At(haen, at + 16), 30);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&haen[at + 20])), "Eva");
  // The course record in the course file now points at the copied event's slot, 6.
  EXPECT_EQ(Le32At(ReadFile(herd.Data() / "Behand.dat"), 12 + 16), 6);
  EXPECT_EQ(list.done(), 1);
  EXPECT_TRUE(list.rows()[0].checked());
  EXPECT_EQ(list.rows()[0].cells[kColAmount].text, "3.0");

  // A value typed on the done row rewrites the event with the changed flag.
  ASSERT_TRUE(list.EditMedicine(0, kColRemark, "a remark of 20 chars", false, steps).ok());
  haen = herd.HaenBytes();
  EXPECT_EQ(haen[at + 2], 7 | 0x20);
  // The remark field holds 11 characters, so the 20 typed characters are cut to "a remark of".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&haen[at + 32])), "a remark of");
  EXPECT_EQ(list.rows()[0].cells[kColRemark].text, "a remark of");
  EXPECT_EQ(list.done(), 1);
  // Amounts are stored as tenths, so 9999 becomes 99990, which the field cannot hold; the edit is
  // refused.
  EXPECT_FALSE(list.EditMedicine(0, kColAmount, "9999", false, steps).ok());  // 99990 tenths do not fit

  // Unticking removes the copy.
  ASSERT_TRUE(list.EditMedicine(0, kColDone, "", false, steps).ok());
  // The copy was the last record, so lowering the count drops it.
  EXPECT_EQ(Le32At(herd.HaenBytes(), 4), 1);  // the last record was dropped
  // The course's event link is cleared back to 0.
  EXPECT_EQ(Le32At(ReadFile(herd.Data() / "Behand.dat"), 12 + 16), 0);
  EXPECT_EQ(list.done(), 0);
  EXPECT_FALSE(list.rows()[0].checked());
  // Unticking also raises the global TreatmentChanged flag.
  EXPECT_TRUE(TreatmentChanged);
}

TEST(SowWorkListTest, TickingAppendsAWorkItemAndUntickingRemovesIt) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  set.remembered_texts().LastPerson = "Kim";
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kRule, 2, 0)).ok());
  // Sows 1 and 5 start done.
  ASSERT_EQ(list.done(), 2);

  // Sow 5's item is the file's last record: dropped by the added count.
  ASSERT_TRUE(list.TickRow(2, false).ok());
  // Lowering the count from 1 to 0 removes sow 5's item.
  EXPECT_EQ(Le32At(herd.HaenBytes(), 4), 0);
  EXPECT_EQ(list.rows()[2].event_position, -1);
  EXPECT_EQ(list.rows()[2].cells[kColPerson].background, kCellGrey);
  EXPECT_EQ(list.done(), 1);

  // Ticking sow 2 appends her work item.
  ASSERT_TRUE(list.TickRow(1, true).ok());
  Bytes haen = herd.HaenBytes();
  // The new item reuses the freed slot 4, and the count returns to 1.
  EXPECT_EQ(Le32At(haen, 4), 1);
  const size_t at = 12 + 4 * 44;
  // The sow number sits at offset 0 and the flags byte at offset 2. The person is at offset 14,
  // taken from the remembered last person.
  EXPECT_EQ(Le16At(haen, at), 2);
  EXPECT_EQ(haen[at + 2], 8);
  EXPECT_EQ(haen[at + 3], 1);
  EXPECT_EQ(Le16At(haen, at + 4), kToday);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&haen[at + 6])), "12");
  EXPECT_EQ(haen[at + 11], 2);
  EXPECT_EQ(Le16At(haen, at + 12), 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&haen[at + 14])), "Kim");
  EXPECT_EQ(list.rows()[1].event_position, 4);
  EXPECT_EQ(list.rows()[1].cells[kColPerson].text, "Kim");

  // Sow 1's item is the desktop's: flagged deleted, never dropped.
  ASSERT_TRUE(list.TickRow(0, false).ok());
  haen = herd.HaenBytes();
  EXPECT_EQ(Le32At(haen, 4), 1);
  // Sow 1's item stays in place with the deleted flag 0x10 added to its flags, and the count is
  // unchanged.
  EXPECT_EQ(haen[12 + 2], 8 | 0x10);
  EXPECT_EQ(list.done(), 1);

  // A rebuild agrees with what was written.
  ASSERT_TRUE(list.Rebuild().ok());
  // The rebuilt ticks match what the file now holds: only sow 2 has a live item.
  EXPECT_THAT(Ticks(list), ElementsAre(false, true, false));
}

TEST(SowWorkListTest, TickThenUntickLeavesCountersAndFileAsTheyWere) {
  WorkListHerd herd(CurrentTestName());
  // Index 1 of sows is sow 2.
  herd.sows[1].status = 3;  // sow 2 farrowed, with piglets
  herd.sows[1].piglets = 9;
  herd.settings[7] = 50;  // piglet-code range 50..52
  herd.settings[9] = 52;
  // The rule runs once per cycle and signs sows off.
  herd.AddRule(3, "Pigs", 10, 20, kRepeatOncePerCycle, kActionSignOff);
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kRule, 3, 0)).ok());
  EXPECT_THAT(SowNumbers(list), ElementsAre("2", "4"));
  // The piglet range and the rule make the list count piglets, so a piglet column and a piglet
  // status line appear.
  EXPECT_TRUE(list.CountsPiglets());
  EXPECT_EQ(list.column_widths()[kColPiglets], 19);
  // The piglet total is 20 for the listed sows.
  EXPECT_EQ(list.PigletStatusLine(), Latin1("Udført 0 af 20 dyr"));
  const Bytes before = herd.HaenBytes();
  ASSERT_TRUE(list.TickRow(0, true).ok());
  // Ticking sow 2 adds her 9 piglets.
  EXPECT_EQ(list.PigletStatusLine(), Latin1("Udført 9 af 20 dyr"));
  ASSERT_TRUE(list.TickRow(0, false).ok());
  EXPECT_EQ(list.done(), 0);
  EXPECT_EQ(list.done_piglets(), 0);
  // Tick then untick restores the done count, the piglet count and the file's record count.
  EXPECT_EQ(Le32At(herd.HaenBytes(), 4), Le32At(before, 4));
}

TEST(SowWorkListTest, PersonEditRewritesTheWorkItemWithTheChangedFlag) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(EntryOf(list, WorkListKind::kRule, 2, 0)).ok());
  // Editing the person on a row that has an item rewrites that item in place.
  ASSERT_TRUE(list.EditPerson(0, "Bodil Hansen").ok());
  const Bytes haen = herd.HaenBytes();
  // The rewrite adds the changed flag 0x20.
  EXPECT_EQ(haen[12 + 2], 8 | 0x20);
  // The person field holds 9 characters, so "Bodil Hansen" becomes "Bodil Han".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&haen[12 + 14])), "Bodil Han");
  // The cut name also becomes the remembered last person.
  EXPECT_EQ(set.remembered_texts().LastPerson, "Bodil Han");
  // A row without a work item reports the position and writes nothing.
  const Status refused = list.EditPerson(1, "X");
  // The refusal's message carries the row's event position, -1.
  EXPECT_EQ(refused.message(), "Fejl pos: -1, 4, 1");
  // The event file is unchanged by the refused edit.
  EXPECT_EQ(herd.HaenBytes(), haen);
}

}  // namespace
}  // namespace veltrano::trugo
