// The work-list screens on a sample herd with rules laid into its settings
// file: what they show, what their menus do, and a picture of each in the
// test output folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "handheld/datastore/data_file_set.h"
#include "handheld/datastore/day_number.h"
#include "handheld/grid/GridNotify.h"
#include "handheld/registers/sow_work_list_dialog.h"
#include "handheld/registers/work_list_rule_dialog.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/resources/dialogs/work_list_ids.h"
#include "handheld/resources/texts/language.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/main_menu_model.h"
#include "handheld/shell/pick_list_dialog.h"
#include "handheld/shell/sow_range_dialog.h"
#include "platform/ui/scripted_ui_host.h"
#include "platform/ui/test_application.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"
#include "testing/sampleherd/sample_herd.h"
#include "testing/support/temp_dir.h"

namespace veltrano::trugo {
namespace {

namespace ids = work_list_ids;

// Answers every data-store question with Cancel, so no test blocks on a prompt.
class SilentPrompts : public DataStorePrompts {
 public:
  int MessageBox(std::string_view, std::string_view, PromptButtons) override { return kIdCancel; }
  int TableMessageBox(std::span<const int>, int, PromptButtons) override { return kIdCancel; }
};

class WorkListDialogsTest : public ::testing::Test {
 protected:
  // The test application is created once, before any widget of the suite.
  static void SetUpTestSuite() { ui::TestApplication(); }

  WorkListDialogsTest() {
    // Each test writes a fresh sample herd dated today into its own temporary folder and opens it.
    sampleherd::SampleHerdOptions options;
    options.root = temp_.path();
    options.today = static_cast<int16_t>(TodayDayNumber());
    EXPECT_TRUE(sampleherd::WriteSampleHerd(options).ok());
    files_ = std::make_unique<DataFileSet>(DeviceRoot{temp_.path()}, PosixFileSystem(), prompts_);
    EXPECT_TRUE(files_->OpenDataFiles());
    LanguageIndex = 0;
    // Two rules for mated sows: a scan 20 to 35 days on, tracked once per
    // cycle, and a daily check.
    WorkListRuleSet rules;
    // Two rules under list 2, addressed below as rule(2, 0) and rule(2, 1).
    rules.AddRule(2);
    rules.AddRule(2);
    WorkListRule& scan = rules.rule(2, 0);
    scan.SetWorkName("Scanning");
    scan.SetLitterFilter(kLitterAll);
    scan.SetWorkAction(kActionSignOff);
    scan.SetModes(kRepeatOncePerCycle, kReaderModeNone);
    scan.SetDaysFrom(20);
    scan.SetDaysTo(80);
    scan.SetWeekdays(0x7F);
    WorkListRule& check = rules.rule(2, 1);
    // Copies every setting of the first rule, then overrides the name, repeat mode and day window.
    check = scan;
    check.SetWorkName("Foderkontrol");
    check.SetModes(kRepeatDaily, kReaderModeNone);
    check.SetDaysFrom(0);
    check.SetDaysTo(120);
    // The rule editor tests read these back through FromSettings.
    EXPECT_TRUE(files_->settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
  }
  // Clearing the card runner keeps a lambda that captured a finished test's locals from being
  // called later.
  ~WorkListDialogsTest() override {
    LanguageIndex = saved_language_;
    SetSowCardRunner(nullptr);
  }

  void Save(QWidget& screen, const std::string& name) {
    const auto file = testsupport::TestOutputDir() / name;
    // On failure, the target path is streamed into the message.
    EXPECT_TRUE(screen.grab().save(QString::fromStdString(file.string()))) << file;
  }

  // Sends the id in the low word of wParam, as a menu pick or button would.
  static void Command(ui::Dialog& dialog, int id) { dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(id, 0), 0); }

  // Builds the grid's activate notification by hand and passes its address as lParam; `n` only has
  // to live through the synchronous WindowProc call.
  static void Activate(SowWorkListDialog& dialog, int row, int column) {
    grid::GridNotify n;
    n.idFrom = static_cast<std::uintptr_t>(ids::kListGrid);
    n.code = grid::GRIDN_ACTIVATE;
    n.iRow = row;
    n.iColumn = column;
    dialog.WindowProc(ui::WM_NOTIFY, static_cast<ui::WPARAM>(ids::kListGrid), reinterpret_cast<ui::LPARAM>(&n));
  }

  static WorkListEntry EntryOf(SowWorkList& list, WorkListKind kind) {
    for (const WorkListEntry& e : list.Menu()) {
      if (e.kind == kind) return e;
    }
    // Records a failure but returns a default entry, so the test can go on.
    ADD_FAILURE() << "no such list";
    return {};
  }

  std::string FileBytes(const char* name) const {
    // The whole file read as raw bytes, for before-and-after comparisons.
    std::ifstream in(files_->DataFilePath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Declared first, so the folder exists before files_ opens it and outlives files_, because
  // members are destroyed in reverse order.
  testsupport::TempDir temp_;
  // Declared before files_, because files_ keeps a reference to it.
  SilentPrompts prompts_;
  std::unique_ptr<DataFileSet> files_;
  ui::ScriptedUiHost host_;
  // Initialized before the constructor body sets LanguageIndex to 0, so it captures the language
  // in use before the test.
  int saved_language_ = LanguageIndex;
};

TEST_F(WorkListDialogsTest, OpensOnAnEmptyFindListAndListsARuleFromTheMenu) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  // The new screen opens on an empty list; one grid row is only the header.
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 0 af 0 dyr"));
  EXPECT_EQ(dialog.list_grid().GetRowCount(), 1);
  EXPECT_EQ(dialog.command_bar()->button(0).text, QStringLiteral("Find"));

  // The list menu: Find, Søer, the three mark lists, Rest FE, Foderplan,
  // Foder just., Medicin, then the two rules.
  host_.AnswerMenu(40009);
  // The host's scripted menu answer picks the first rule's list.
  Command(dialog, SowWorkListDialog::kListMenu);
  EXPECT_EQ(dialog.list().current().kind, WorkListKind::kRule);
  EXPECT_EQ(dialog.command_bar()->button(0).text, QStringLiteral("Scanning *"));
  const int rows = static_cast<int>(dialog.list().rows().size());
  ASSERT_GT(rows, 0);
  // One grid row per list row, plus the header.
  EXPECT_EQ(dialog.list_grid().GetRowCount(), rows + 1);
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 0 af %1 dyr").arg(rows));
  EXPECT_EQ(dialog.list_grid().GetCellText(0, kColSowNumber), "Sonr.");
  Save(dialog, "sow_work_list_DK.png");

  // The week shift rebuilds the list; a rule list closes without asking.
  host_.AnswerMenu(41003);
  // The scripted shift-menu answer moves the week on by one.
  Command(dialog, SowWorkListDialog::kShiftMenu);
  EXPECT_EQ(dialog.list().week_shift(), 1);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  // No menu or message appeared that the script did not answer.
  EXPECT_EQ(host_.unexpected(), 0);
}

TEST_F(WorkListDialogsTest, ClosingAListOfGatheredSowsAsksFirst) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[2]);  // "Skal udsættes"
  // A row is added if none were gathered, so closing has something to lose.
  if (dialog.list().rows().empty()) dialog.list().AddRow(0, -1, 0, "");
  // Cancel on the question keeps the screen open; OK on the next attempt ends it.
  host_.AnswerMessageBox(ui::IDCANCEL);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_FALSE(dialog.ended());
  host_.AnswerMessageBox(ui::IDOK);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
}

TEST_F(WorkListDialogsTest, FunctionsMenuRemovesTheDoneRows) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[10]);  // the daily check: most mated sows
  const int rows = static_cast<int>(dialog.list().rows().size());
  ASSERT_GE(rows, 2);
  // Only the first row is ticked, so removing the done rows takes exactly one away.
  ASSERT_TRUE(dialog.list().TickRow(0, true).ok());
  host_.AnswerMenu(work_list_commands::kRemoveDone);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  EXPECT_EQ(static_cast<int>(dialog.list().rows().size()), rows - 1);
  // The grid shrinks with the list: the remaining rows plus the header.
  EXPECT_EQ(dialog.list_grid().GetRowCount(), rows);
}

TEST_F(WorkListDialogsTest, StationOverlayOpensFromTheFunctionsMenuAndAppliesOnOk) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[10]);
  ASSERT_FALSE(dialog.list().rows().empty());
  host_.AnswerMenu(work_list_commands::kTransponder);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  ASSERT_TRUE(dialog.overlay().is_open());
  EXPECT_TRUE(dialog.IsControlVisible(ids::kOverlayGrid));
  EXPECT_EQ(dialog.overlay_grid().GetRowCount(), 8);
  EXPECT_EQ(dialog.overlay_grid().GetCellText(0, 0), "S\xE6t");  // 8-bit, as the grid keeps it
  // The overlay accepts the typed value in its third row.
  ASSERT_TRUE(dialog.overlay().EnterValue(2, "4", files_->VelosColours()));  // "Fp"
  Save(dialog, "sow_work_list_overlay_DK.png");
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  // OK first closes the overlay and leaves the screen running.
  EXPECT_FALSE(dialog.ended());
  EXPECT_FALSE(dialog.overlay().is_open());
  EXPECT_FALSE(dialog.IsControlVisible(ids::kOverlayGrid));
  const SowRecord& sow = files_->sow_table().at(dialog.list().rows()[0].sow_index);
  uint8_t record[24] = {};
  // The transponder file is addressed by file number minus one; the typed value must appear at
  // byte 4 and the flag bit must be set in byte 0.
  ASSERT_TRUE(files_->ReadRecord(DataFileId::kTrans, sow.file_number() - 1, record).ok());
  EXPECT_EQ(record[4], 4);
  EXPECT_EQ(record[0] & 0x10, 0x10);
}

TEST_F(WorkListDialogsTest, AReadTagAddsHerTickedToTheSowsList) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(dialog.list().Menu()[1]);  // "Søer"
  const SowTable& table = files_->sow_table();
  int tagged = -1;
  // The first sow of the table that carries a tag.
  for (int i = 0; i < table.size() && tagged < 0; ++i) {
    if (table.at(i).transponder() != 0) tagged = i;
  }
  ASSERT_GE(tagged, 0);
  dialog.OnTag(false, table.at(tagged).transponder(), "");
  // Tag 0 matches no sow, so the list must still hold a single row.
  dialog.OnTag(false, 0, "");  // no sow carries tag 0
  ASSERT_EQ(dialog.list().rows().size(), 1u);
  EXPECT_EQ(dialog.list().rows()[0].sow_index, tagged);
  EXPECT_TRUE(dialog.list().rows()[0].checked());
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 1 af 1 dyr"));
}

TEST_F(WorkListDialogsTest, HoldingTheJournalCellShowsTheJournalEntryAndChangesNothing) {
  std::vector<int> cards;
  SetSowCardRunner([&cards](QWidget*) {
    cards.push_back(CardSowIndex);
    return ui::IDOK;
  });
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  // The day the first course of the sample herd falls due.
  const std::string courses = FileBytes("Behand.dat");
  ASSERT_GE(courses.size(), 12u + 20u);
  // The course file starts with a 12-byte header, and a record's due day is the little-endian
  // int16 at offset 2, so bytes 14 and 15 give the first record's due day.
  dialog.list().set_today(static_cast<uint8_t>(courses[14]) | static_cast<uint8_t>(courses[15]) << 8);
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kMedicine));
  ASSERT_FALSE(dialog.list().rows().empty());
  const std::string journal = dialog.list_grid().GetCellText(1, kColJournal);
  const std::string events = FileBytes("Haen.dat");

  std::string shown;
  // Runs once the modal pick list is showing: it notes the line it opened on, then selects the
  // last line and confirms.
  QTimer::singleShot(0, [&shown] {
    auto* pick = dynamic_cast<PickListDialog*>(QApplication::activeModalWidget());
    if (pick == nullptr) return;
    const int row = pick->List(generic_ids::kList)->currentRow();
    if (row >= 0) shown = pick->lines()[static_cast<size_t>(row)];
    // Another entry chosen: it is not taken.
    pick->List(generic_ids::kList)->setCurrentRow(static_cast<int>(pick->lines().size()) - 1);
    pick->WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  });
  Activate(dialog, 1, kColJournal);
  // The shown line starts with the row's journal text followed by a comma.
  EXPECT_EQ(shown.substr(0, journal.size() + 1), journal + ",");  // opened on the row's entry
  EXPECT_EQ(dialog.list_grid().GetCellText(1, kColJournal), journal);
  // Neither the course file nor the event file may change, and no card may open.
  EXPECT_EQ(FileBytes("Behand.dat"), courses);
  EXPECT_EQ(FileBytes("Haen.dat"), events);
  EXPECT_TRUE(cards.empty());

  // Any other column of the medicine list opens her card on its medicine page.
  Activate(dialog, 1, kColSowNumber);
  // The card is counted only after pending events have been processed.
  QApplication::processEvents();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0], dialog.list().rows()[0].sow_index);
}

TEST_F(WorkListDialogsTest, ACancelledCardEndsTheSeriesOfNewSows) {
  std::vector<int> cards;
  SetSowCardRunner([&cards](QWidget*) {
    // Each card must open on master data with cancel-on-delete set.
    EXPECT_EQ(CardOpenMode, 1);  // her master data
    EXPECT_EQ(CardCancelOnDelete, 1);
    cards.push_back(CardSowIndex);
    // The second card is cancelled, which must stop the series.
    return cards.size() == 2 ? ui::IDCANCEL : ui::IDOK;
  });
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kSows));
  const int sows = files_->sow_table().size();
  std::string first;
  QTimer::singleShot(0, [&first] {
    auto* range = dynamic_cast<SowRangeDialog*>(QApplication::activeModalWidget());
    if (range == nullptr) return;
    first = range->GetDlgItemText(generic_ids::kFirstEdit).toStdString();
    // Asks for a series of four sows, starting at the number the dialog proposed.
    range->SetDlgItemText(generic_ids::kSecondEdit, QStringLiteral("4"));  // "Ret" stays ticked
    range->WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  });
  dialog.RunFunction(work_list_commands::kCreate);
  ASSERT_FALSE(first.empty());

  // The second card was cancelled: two sows, each on her own row.
  EXPECT_EQ(cards.size(), 2u);
  // Cancel-on-delete is cleared once the series ends.
  EXPECT_EQ(CardCancelOnDelete, 0);
  SowTable& table = files_->sow_table();
  EXPECT_EQ(table.size(), sows + 2);
  ASSERT_EQ(dialog.list().rows().size(), 2u);
  const int start = std::stoi(first);
  // Only the first two numbers of the series exist; each has its own row, in order.
  for (int k = 0; k < 4; ++k) {
    const int index = table.FindSowIndex(std::to_string(start + k));
    EXPECT_EQ(table.SowFound(), k < 2) << start + k;
    if (k < 2) {
      EXPECT_EQ(dialog.list().rows()[static_cast<size_t>(k)].sow_index, index);
    }
  }
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDoneLine), QStringLiteral("Udført 0 af 2 dyr"));
}

TEST_F(WorkListDialogsTest, ACardOpenedFromARowKeepsTheGatheredListUnlessItRanWithoutASow) {
  int mode_left = 100;  // as the card leaves it while it runs on a sow
  SetSowCardRunner([&mode_left](QWidget*) {
    // The card's mode on return decides whether the gathered list is kept.
    CardOpenMode = mode_left;
    return ui::IDOK;
  });
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kSows));
  const SowTable& table = files_->sow_table();
  int tagged = 0;
  while (tagged < table.size() && table.at(tagged).transponder() == 0) ++tagged;
  ASSERT_LT(tagged, table.size());
  dialog.OnTag(false, table.at(tagged).transponder(), "");
  ASSERT_EQ(dialog.list().rows().size(), 1u);

  Activate(dialog, 1, kColParity);
  QApplication::processEvents();
  EXPECT_EQ(dialog.list().rows().size(), 1u);
  EXPECT_EQ(CardSowIndex, tagged);

  // Mode 0 on return makes the screen compute the sows list again, which comes out empty.
  mode_left = 0;  // a card that ran without a sow: the list is computed afresh
  Activate(dialog, 1, kColParity);
  QApplication::processEvents();
  EXPECT_TRUE(dialog.list().rows().empty());
}

TEST_F(WorkListDialogsTest, TheGridGrowsInStepsOfTenAndACompletedListIsCutToItsRows) {
  SowWorkListDialog dialog(*files_);
  dialog.Create();
  dialog.ChooseList(EntryOf(dialog.list(), WorkListKind::kSows));
  EXPECT_EQ(dialog.list_grid().GetRowCount(), 1);
  const SowTable& table = files_->sow_table();
  std::vector<int> tagged;
  for (int i = 0; i < table.size() && tagged.size() < 9; ++i) {
    if (table.at(i).transponder() != 0) tagged.push_back(i);
  }
  ASSERT_EQ(tagged.size(), 9u);

  // Header and rows: 1 + 10, then 1 + 20 once fewer than 3 rows are free.
  const int expected[9] = {11, 11, 11, 11, 11, 11, 11, 21, 21};
  for (size_t k = 0; k < tagged.size(); ++k) {
    dialog.OnTag(false, table.at(tagged[k]).transponder(), "");
    EXPECT_EQ(dialog.list_grid().GetRowCount(), expected[k]) << "after " << k + 1 << " rows";
  }
  // A spare row is blank, takes no typing and opens no card.
  const int spare = 10;
  EXPECT_EQ(dialog.list_grid().GetCellText(spare, kColSowNumber), "");
  EXPECT_NE(dialog.list_grid().GetCellState(spare, kColPerson) & grid::state::kReadOnly, 0u);
  int cards = 0;
  SetSowCardRunner([&cards](QWidget*) {
    ++cards;
    return ui::IDOK;
  });
  Activate(dialog, spare, kColSowNumber);
  QApplication::processEvents();
  EXPECT_EQ(cards, 0);
  Save(dialog, "sow_work_list_sows_DK.png");

  // Removing rows keeps the spare rows; computing a list cuts the grid to it.
  ASSERT_TRUE(dialog.list().TickRow(0, false).ok());
  host_.AnswerMenu(work_list_commands::kRemoveNotDone);
  Command(dialog, SowWorkListDialog::kFunctionsMenu);
  EXPECT_EQ(dialog.list().rows().size(), 8u);
  // Removing one row takes one grid line away but keeps the spare rows: 21 becomes 20.
  EXPECT_EQ(dialog.list_grid().GetRowCount(), 20);
  dialog.ChooseList(dialog.list().Menu()[10]);
  // A freshly computed list leaves no spare rows: its rows plus the header.
  EXPECT_EQ(dialog.list_grid().GetRowCount(), static_cast<int>(dialog.list().rows().size()) + 1);
}

TEST_F(WorkListDialogsTest, RuleEditorShowsTheRuleAndSavesOnOk) {
  WorkListRuleDialog dialog(*files_);
  // With no rule selected, the editor opens on rule (2, 0).
  dialog.Create();
  EXPECT_EQ(dialog.GetDlgItemText(ids::kName), QStringLiteral("Scanning"));
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDaysFrom), QStringLiteral("20"));
  EXPECT_EQ(dialog.Combo(ids::kListChooser)->currentText(), QStringLiteral("Løbning"));
  EXPECT_EQ(dialog.Combo(ids::kRepeat)->currentText(), QStringLiteral(" Ja"));
  Save(dialog, "work_list_rule_DK.png");

  // Enter in the From field commits it; To follows.
  dialog.GotoDlgCtrl(ids::kDaysFrom);
  dialog.SetDlgItemText(ids::kDaysFrom, QStringLiteral("90"));
  ui::Message enter{};
  enter.message = ui::WM_KEYDOWN;
  enter.wParam = ui::VK_RETURN;
  // Enter in the From field commits it and copies the value into To.
  EXPECT_TRUE(dialog.RoutePreTranslate(enter));
  EXPECT_EQ(dialog.GetDlgItemText(ids::kDaysTo), QStringLiteral("90"));
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_TRUE(dialog.ended());
  // The saved rule, read back from the settings, carries the new start day.
  EXPECT_EQ(WorkListRuleSet::FromSettings(files_->settings()).rule(2, 0).DaysFrom(), 90);
}

TEST_F(WorkListDialogsTest, RuleEditorRefusesAWindowWithGaps) {
  WorkListRuleDialog dialog(*files_);
  // The rule is selected before Create, so the editor shows the second rule.
  dialog.SelectRule(2, 1);
  dialog.Create();
  // With every weekday box cleared, OK must refuse and ask exactly one question.
  for (int id : ids::kWeekdayBoxes) dialog.CheckDlgButton(id, 0);
  host_.AnswerMessageBox(ui::IDOK);
  dialog.WindowProc(ui::WM_COMMAND, ui::MAKEWPARAM(ui::IDOK, 0), 0);
  EXPECT_FALSE(dialog.ended());
  ASSERT_EQ(host_.questions().size(), 1u);
  EXPECT_EQ(host_.questions()[0].text, QStringLiteral("Der skal mindst være en ugedag"));
}

}  // namespace
}  // namespace veltrano::trugo
