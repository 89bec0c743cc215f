/*
 * Tests the functions-menu commands of the sow work list against a test herd made fresh for each
 * test. Each test opens the herd's data files, builds a list from a list-menu entry of one kind,
 * adds or ticks rows, runs a command and checks either the list's rows and counters or the bytes
 * written to Soer.dat and the event file. The helpers turn the list and the menu into strings so
 * gmock matchers can compare them: a sow number with "+" for a ticked row, and "-" for a menu
 * separator.
 */
#include "handheld/registers/worklist/sow_work_list_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <fstream>

#include "handheld/datastore/day_number.h"
#include "handheld/registers/testing/work_list_test_herd.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using ::testing::ElementsAre;
namespace cmd = work_list_commands;

// Scans the list menu in order and returns the first entry of that kind, or a default-constructed
// entry when the menu has none of it.
WorkListEntry FirstEntryOfKind(SowWorkList& list, WorkListKind kind) {
  for (const WorkListEntry& e : list.Menu()) {
    if (e.kind == kind) return e;
  }
  return {};
}

// Example: a ticked row of sow 4 gives "4+", an unticked row of sow 3 gives "3".
std::vector<std::string> Numbers(const SowWorkList& list) {
  std::vector<std::string> numbers;
  for (const WorkListRow& row : list.rows()) {
    numbers.push_back(std::string(row.cells[kColSowNumber].text) + (row.checked() ? "+" : ""));
  }
  return numbers;
}

// Sub-menus are not expanded: only the top-level texts are listed, so a sub-menu appears as its
// own text.
std::vector<std::string> Texts(const std::vector<FunctionsMenuItem>& items) {
  std::vector<std::string> texts;
  for (const FunctionsMenuItem& i : items) texts.push_back(i.separator() ? "-" : i.text);
  return texts;
}

// An empty find list offers only the two load entries. Once it has a row, the remove, bulk, save
// and set entries appear too. The sows list offers only creation.
TEST(SowWorkListCommandsTest, FunctionsMenuFollowsTheListAndTheFiles) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kFind)).ok());
  EXPECT_THAT(Texts(BuildFunctionsMenu(list)), ElementsAre("Hent", "Hent sti"));
  // Adds a row for the sow at table index 0 so that the menu sees a non-empty list.
  list.AddRow(0, -1, 0, "");
  const std::vector<FunctionsMenuItem> menu = BuildFunctionsMenu(list);
  EXPECT_THAT(Texts(menu), ElementsAre("Fjern", Latin1("Udført"), "Gem", "-", "Hent", "Hent sti", "-",
                                       Latin1("Sæt sti"), Latin1("Sæt bes.")));
  // The second entry is a sub-menu. For a find list it holds the supplementary and medicine
  // registrations and no weaning.
  EXPECT_THAT(Texts(menu[1].items), ElementsAre("Sup.Reg.", "Medicin"));
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kSows)).ok());
  EXPECT_THAT(Texts(BuildFunctionsMenu(list)), ElementsAre("Opret"));
}

// With six transponder records in the herd, a cull list shows "Transp." in place of the load
// entries and of the set-pen entry. Set-farm stays.
TEST(SowWorkListCommandsTest, StationFilesReplaceSetPenByTheOverlay) {
  WorkListHerd herd(CurrentTestName());
  herd.trans = std::vector<Bytes>(6, TransBytes(0, 0, 0, 0));
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kCull)).ok());
  EXPECT_THAT(Texts(BuildFunctionsMenu(list)), ElementsAre("Fjern", Latin1("Udført"), "Gem", "-", "Transp.", "-",
                                                           Latin1("Sæt bes.")));
}

// Saves a list with one ticked and one unticked row, checks the bytes on disk, then loads the file
// into an empty find list and checks that the ticks come back.
TEST(SowWorkListCommandsTest, ListFilesRoundTripWithTheirTicks) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kHeatNotServed)).ok());
  // Appends the sow at index 2 (sow 3) as an unticked second row after the list's own row of sow
  // 4.
  list.AddRow(2, -1, 0, "");
  ASSERT_TRUE(list.TickRow(0, true).ok());
  const auto path = herd.Data() / "list.txs";
  ASSERT_TRUE(SaveListFile(list, path).ok());
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The ticked row carries today's formatted day in its second field and the done text. The
  // unticked row has an empty second field and the not-done text. Both rows carry the list's name.
  EXPECT_EQ(text, "4;" + std::string(FormatDayNumber(kToday).view()) + "; " + Latin1("Brunst, ikke løbet") + ", " +
                      Latin1("Udført") + "\r\n3;; " + Latin1("Brunst, ikke løbet") + ", " + Latin1("Ej udført") +
                      "\r\n");

  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kFind)).ok());
  ASSERT_TRUE(LoadListFile(list, path).ok());
  // Only the row whose second field held a day comes back ticked, so the done count is 1 of 2.
  EXPECT_THAT(Numbers(list), ElementsAre("4+", "3"));
  EXPECT_EQ(list.done(), 1);
  EXPECT_EQ(list.total(), 2);

  // Line feeds alone, an unknown number, a line without ";" and an empty second field.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "123;\n5;010121\n99;x\nnonsense\n1;\n" << std::string(300, '7')
                                                          << ";x\n6;;\n";
  // Traced line by line: "123;" and "99;x" name no sow and are skipped, as are "nonsense" (no ";")
  // and the 300-digit number. "5;010121" has a second field, so sow 5 is ticked. "1;" and "6;;"
  // have an empty second field and stay unticked. The earlier rows 4 and 3 do not remain.
  ASSERT_TRUE(LoadListFile(list, path).ok());
  EXPECT_THAT(Numbers(list), ElementsAre("5+", "1", "6"));
  EXPECT_EQ(list.done(), 1);
}

// Rows of sows 1, 4 and 6 are added, with sow 4 ticked. Removing the ticked rows leaves 1 and 6
// and sets done to 0. The total follows the rows left (3 to 2). The piglet total is left untouched
// by both removals.
TEST(SowWorkListCommandsTest, RemovingRowsKeepsThePigletCounters) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kFind)).ok());
  for (int i : {0, 3, 5}) list.AddRow(i, -1, 0, "");
  list.set_total(3);
  ASSERT_TRUE(list.TickRow(1, true).ok());
  RemoveRows(list, true);
  EXPECT_THAT(Numbers(list), ElementsAre("1", "6"));
  EXPECT_EQ(list.done(), 0);
  EXPECT_EQ(list.total(), 2);
  EXPECT_EQ(list.total_piglets(), 11);
  RemoveRows(list, false);
  EXPECT_TRUE(list.rows().empty());
  EXPECT_EQ(list.done(), 0);
}

// Sows at indices 0 and 4 are moved into pen 12 next to sow 2, which is already listed. Loading by
// pen keeps sow 2 once and appends 1 and 5 in table order.
TEST(SowWorkListCommandsTest, LoadByPenAddsUnlistedSowsOfThatPenInFileOrder) {
  WorkListHerd herd(CurrentTestName());
  herd.sows[4].pen = "12";
  herd.sows[0].pen = "12";
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kFind)).ok());
  list.AddRow(1, -1, 0, "");  // sow 2, pen 12, listed already
  LoadByPen(list, "12");
  EXPECT_THAT(Numbers(list), ElementsAre("2", "1", "5"));
  // Pen "1" is only a prefix of "12", so nothing is added and the total stays 3.
  LoadByPen(list, "1");  // exact match only
  EXPECT_EQ(list.total(), 3);
}

// Sets the pen and the farm for the cull list's one row and reads the raw Soer.dat records. Each
// record is 100 bytes after a 12-byte header, so sow 2's record starts at 112.
TEST(SowWorkListCommandsTest, SettingPenAndFarmWritesEveryListedSow) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kCull)).ok());
  ASSERT_TRUE(SetPenOfListed(list, "77777").ok());
  ASSERT_TRUE(SetFarmOfListed(list, 12).ok());
  const Bytes soer = ReadFile(herd.Data() / "Soer.dat");
  // "77777" is cut to four characters in the pen field at record offset 44, and the row's pen cell
  // shows the same cut value.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&soer[12 + 44])), "7777");
  EXPECT_EQ(Le16At(soer, 12 + 38), 12);
  // Pins the flag word at record offset 2 after both writes.
  EXPECT_EQ(Le16At(soer, 12 + 2), 1 | 0x40 | 0x20);
  EXPECT_EQ(Le16At(soer, 112 + 38), 0);  // sow 2 is not listed
  EXPECT_EQ(list.rows()[0].cells[kColPen].text, "7777");
}

// Sow 6 is renumbered 600, so the free number is 601 and the new sows 501..503 sort before it. The
// rows of 600 and 1 must follow their sows when the table indices shift. With edit_each false the
// card opens only for the first new sow, and its pen, farm and breed reach the later sows.
TEST(SowWorkListCommandsTest, CreatingASeriesCopiesFromTheSowBeforeAndKeepsRowsOnTheirSows) {
  WorkListHerd herd(CurrentTestName());
  herd.sows[5].number = "600";  // sorts after the new sows
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kSows)).ok());
  // Rows of sows whose table index moves up when 501.. are inserted before them.
  list.AddRow(5, -1, 0, "");
  list.AddRow(0, -1, 0, "");
  list.set_total(2);
  EXPECT_EQ(NextFreeSowNumber(set.sow_table()), 601);
  std::vector<int> opened;
  const Status s = CreateSows(list, {501, 3, false}, [&](int index) {
    opened.push_back(index);
    SowRecord& first = set.sow_table().at(index);
    first.set_current_pen("9");
    first.set_farm(4);
    first.set_breed("LY");
    return true;
  });
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_THAT(Numbers(list), ElementsAre("600", "1", "501", "502", "503"));
  EXPECT_EQ(set.sow_table().at(list.rows()[0].sow_index).number(), "600");
  // Six herd sows plus three new ones: 600 sorts last at index 8, and the row now points there.
  EXPECT_EQ(list.rows()[0].sow_index, 8);
  const SowRecord& third = set.sow_table().at(list.rows()[4].sow_index);
  EXPECT_EQ(third.current_pen(), "9");
  EXPECT_EQ(third.farm(), 4);
  EXPECT_EQ(third.breed(), "LY");
  EXPECT_EQ(third.status(), kStatusEntered);
  EXPECT_EQ(third.entry_day(), kToday);
  // The third created sow gets file number 9, after the herd's six and the two created before it.
  EXPECT_EQ(third.file_number(), 9);
  EXPECT_EQ(list.total(), 5);

  // A number in the range that exists stops the series before anything is written.
  const Status taken = CreateSows(list, {4, 2, true}, nullptr);
  EXPECT_EQ(taken.message(), "Soen 4 findes allerede");
  EXPECT_EQ(set.sow_table().size(), 9);
}

// With edit_each true the card opens for each sow. The second call returns false, which stops the
// series after sow 701. 701 keeps its row and 702 is never created.
TEST(SowWorkListCommandsTest, CancellingTheCardEndsTheSeries) {
  WorkListHerd herd(CurrentTestName());
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kSows)).ok());
  int calls = 0;
  ASSERT_TRUE(CreateSows(list, {700, 3, true}, [&](int) { return ++calls < 2; }).ok());
  EXPECT_EQ(calls, 2);
  EXPECT_THAT(Numbers(list), ElementsAre("700", "701"));
}

// Bulk weaning of a sow with 11 piglets and one with 30 at weight "1200,5" (decimal comma). 11 x
// 1200.5 = 13205.5 is stored as 13205. 30 x 1200.5 = 36015 exceeds a signed 16-bit field, so that
// sow is skipped with a reason instead.
TEST(SowWorkListCommandsTest, BulkRegistrationsWriteEachSowAndSkipProductsBeyondSixteenBits) {
  WorkListHerd herd(CurrentTestName());
  herd.sows[3].piglets = 11;
  herd.sows[0].piglets = 30;
  DataFileSet& set = herd.Open();
  SowWorkList list(set, herd.rules, kToday);
  ASSERT_TRUE(list.BuildList(FirstEntryOfKind(list, WorkListKind::kFind)).ok());
  list.AddRow(3, -1, 0, "");
  list.AddRow(0, -1, 0, "");
  std::vector<SkippedSow> skipped;
  ASSERT_TRUE(BulkWeaning(list, "1200,5", "T5", &skipped).ok());  // 30 x 1200.5 does not fit
  ASSERT_EQ(skipped.size(), 1u);
  EXPECT_EQ(skipped[0].row, 1);
  EXPECT_EQ(skipped[0].reason, Latin1("Ulovlig hændelse\nVægt"));
  Bytes haen = herd.HaenBytes();
  EXPECT_EQ(Le32At(haen, 4), 2);
  // Event records are 44 bytes after a 12-byte header. The weaning lands in record 5, with piglets
  // at +12, the weight at +14 and the pen at +16.
  const size_t at = 12 + 5 * 44;
  EXPECT_EQ(haen[at + 2], 4);
  EXPECT_EQ(Le16At(haen, at + 12), 11);
  EXPECT_EQ(Le16At(haen, at + 14), 13205);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&haen[at + 16])), "T5");
  EXPECT_EQ(set.sow_table().at(3).status(), kStatusWeaned);

  skipped.clear();
  ASSERT_TRUE(BulkMedicine(list, {1001, "2,5", true},
                           [](int, int piglets) { return std::optional<int>(piglets); }, nullptr, &skipped)
                  .ok());
  // Both sows are weaned now or entered: "Grise" skips them with "Ulovlig hændelse".
  EXPECT_EQ(skipped.size(), 2u);
  EXPECT_EQ(skipped[0].reason, Latin1("Ulovlig hændelse"));
  skipped.clear();
  // Without "Grise" both sows get a medicine event. The 32-bit word at offset 4 rises from 2 to 4,
  // one per event. The amount "2,5" is stored as 25 in tenths.
  ASSERT_TRUE(BulkMedicine(list, {1001, "2,5", false}, nullptr, nullptr, &skipped).ok());
  haen = herd.HaenBytes();
  EXPECT_EQ(Le32At(haen, 4), 4);
  EXPECT_EQ(Le16At(haen, 12 + 6 * 44 + 16), 25);
  // The supplementary code "1234567" is cut to six characters at +11 of record 8, after the two
  // medicine records. The count 3 is stored at +18.
  ASSERT_TRUE(BulkSupplementary(list, "1234567", "3", &skipped).ok());
  haen = herd.HaenBytes();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&haen[12 + 8 * 44 + 11])), "123456");
  EXPECT_EQ(Le16At(haen, 12 + 8 * 44 + 18), 3);
}

}  // namespace
}  // namespace veltrano::trugo
