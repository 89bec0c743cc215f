// Enter and Escape typed on the grids of the sow card and the sow work list
// reach the grids: Enter on a cycle row opens the field editor, Escape ends
// a cell edit and then confirms the editor, Enter on a work-list row opens
// the sow's card, Escape leaves the station overlay; the title bar's "ok"
// stores the field editor's values (and is ignored while a cell is edited).
#include <cstdlib>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/event_record.h"
#include "handheld/datastore/sow_record.h"
#include "handheld/registers/sow_work_list.h"
#include "handheld/registers/sow_work_list_commands.h"
#include "handheld/registers/sow_work_list_dialog.h"
#include "handheld/registers/work_list_rule.h"
#include "handheld/shell/handover.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/cycle_history.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/sowcard/sow_card_runner.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/modal_test_support.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

class GridKeysTest : public UserPathFixture {
 protected:
  void TearDown() override {
    CardSowIndex = -1;
    CardOpenMode = 0;
    SetSowCardRunner(nullptr);
    SetUnknownTagRunner(nullptr);
    UserPathFixture::TearDown();
  }

  // The mated sow whose farrowing is due: mated closest to a gestation ago.
  int MatedSow() {
    const SowTable& sows = files().sow_table();
    const auto off_due = [&](int i) { return std::abs(TodayDayNumber() - sows.at(i).status_day() - kGestationDays); };
    int found = -1;
    for (int i = 0; i < sows.size(); ++i) {
      if (sows.at(i).status() != kStatusMated) continue;
      if (found < 0 || off_due(i) < off_due(found)) found = i;
    }
    return found;
  }

  // The last event of "Haen.dat", as bytes.
  std::string LastEvent() {
    const std::string haen = FileBytes("Haen.dat");
    const int count = Int32At(haen, 0) + Int32At(haen, 4);
    return haen.substr(static_cast<std::size_t>(12 + (count - 1) * 44), 44);
  }

  // The last page-grid row whose cell in `column` is a new-event cell.
  static int NewEventRow(SowCardDialog& card, int column) {
    grid::CGridCtrl& grid = card.event_grid();
    for (int row = grid.GetRowCount() - 1; row >= 1; --row) {
      if (grid.GetCellData(row, column) == -1) return row;
    }
    return -1;
  }

  // Shows the card on the mated sow and presses Enter on her empty farrowing
  // cell: a farrowing is appended and the field editor opens on it, with
  // the focus.
  static void EnterOnTheNewFarrowing(SowCardDialog& card) {
    Show(card);
    int column = cycle_col::kFarrowed;
    int row = NewEventRow(card, column);
    if (row < 0) row = NewEventRow(card, column = cycle_col::kBornAlive);
    ASSERT_GT(row, 0);
    card.event_grid().setFocus();
    card.event_grid().SetFocusCell(row, column);
    Press(Qt::Key_Return);
    ASSERT_EQ(card.edit_kind(), kEventFarrowing);
    ASSERT_FALSE(card.editor_grid().isHidden());
    card.editor_grid().setFocus();
  }

  // Moves the focus of `grid` down to `row` with the arrow key.
  static void DownTo(grid::CGridCtrl& grid, int row) {
    for (int step = 0; step < 20 && grid.GetFocusCell().row < row; ++step) Press(Qt::Key_Down);
    ASSERT_EQ(grid.GetFocusCell().row, row);
  }
};

TEST_F(GridKeysTest, AFarrowingRegisteredWithTheKeysAndOkIsStoredWithItsCounts) {
  const int index = MatedSow();
  ASSERT_GE(index, 0);
  const int file_number = files().sow_table().at(index).file_number();
  const std::string before = FileBytes("Haen.dat");
  CardSowIndex = index;
  CardOpenMode = -kPageOverview;
  SowCardDialog card(files());
  EnterOnTheNewFarrowing(card);
  if (HasFatalFailure()) return;
  grid::CGridCtrl& editor = card.editor_grid();

  // "Lev." (row 2): a digit typed and Escape: the edit ends, nothing taken.
  DownTo(editor, 2);
  const std::string born_alive_shown = editor.GetCellText(2, 1);
  Type("7");
  ASSERT_TRUE(editor.m_bEditInProgress);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(editor.m_bEditInProgress);
  EXPECT_EQ(editor.GetCellText(2, 1), born_alive_shown);
  EXPECT_EQ(card.edit_kind(), kEventFarrowing);

  // 12 typed; "ok" while the cell is being edited is ignored.
  Type("12");
  ASSERT_TRUE(editor.m_bEditInProgress);
  PressOk(card);
  EXPECT_TRUE(editor.m_bEditInProgress);
  EXPECT_EQ(card.edit_kind(), kEventFarrowing);
  EXPECT_FALSE(card.ended());
  Press(Qt::Key_Return);
  EXPECT_EQ(editor.GetCellText(2, 1), "12");
  // "Døde" (row 3): 1.
  DownTo(editor, 3);
  Type("1");
  Press(Qt::Key_Return);
  EXPECT_EQ(editor.GetCellText(3, 1), "1");
  testsupport::SaveScreenshot(card, "sow_card_field_editor_title_bar.png");

  // "ok" stores the farrowing with its counts and closes the editor.
  PressOk(card);
  EXPECT_EQ(card.edit_kind(), 0);
  EXPECT_TRUE(editor.isHidden());
  EXPECT_FALSE(card.ended());
  const std::string haen = FileBytes("Haen.dat");
  EXPECT_EQ(Int32At(haen, 4), Int32At(before, 4) + 1);  // one event appended
  const std::string farrowing = LastEvent();
  EXPECT_EQ(Int16At(farrowing, event_layout::kAnimal), file_number);
  EXPECT_EQ(farrowing.at(event_layout::kKindFlags) & 0x0F, kEventFarrowing);
  EXPECT_EQ(Int16At(farrowing, event_layout::kFarrowingBornAlive), 12);
  EXPECT_EQ(Int16At(farrowing, event_layout::kFarrowingStillborn), 1);

  // With no editor open "ok" closes the card.
  PressOk(card);
  EXPECT_TRUE(card.ended());
  EXPECT_EQ(card.dialog_result(), ui::IDOK);
}

TEST_F(GridKeysTest, EscapeInTheFieldEditorConfirmsIt) {
  const int index = MatedSow();
  ASSERT_GE(index, 0);
  CardSowIndex = index;
  CardOpenMode = -kPageOverview;
  SowCardDialog card(files());
  EnterOnTheNewFarrowing(card);
  if (HasFatalFailure()) return;
  DownTo(card.editor_grid(), 2);
  Type("9");
  Press(Qt::Key_Return);
  // Escape with no cell in edit: the editor is confirmed, the value stored.
  Press(Qt::Key_Escape);
  EXPECT_EQ(card.edit_kind(), 0);
  EXPECT_FALSE(card.ended());
  EXPECT_EQ(Int16At(LastEvent(), event_layout::kFarrowingBornAlive), 9);
}

// Work lists: a rule for mated sows gives a list with rows.
class WorkListKeysTest : public GridKeysTest {
 protected:
  void SetUp() override {
    GridKeysTest::SetUp();
    WorkListRuleSet rules;
    rules.AddRule(2);
    WorkListRule& check = rules.rule(2, 0);
    check.SetWorkName("Foderkontrol");
    check.SetLitterFilter(kLitterAll);
    check.SetWorkAction(kActionSignOff);
    check.SetModes(kRepeatDaily, kReaderModeNone);
    check.SetDaysFrom(0);
    check.SetDaysTo(200);
    check.SetWeekdays(0x7F);
    ASSERT_TRUE(files().settings_file().WriteWorkListRules(rules.EncodedCounts(), rules.EncodedRules()).ok());
    InstallSowCard();  // as the program does at start
  }

  // The work list on its rule list, with the focus on its first row.
  void OpenRuleList(SowWorkListDialog& list) {
    Show(list);
    for (const WorkListEntry& entry : list.list().Menu()) {
      if (entry.kind == WorkListKind::kRule) list.ChooseList(entry);
    }
    ASSERT_FALSE(list.list().rows().empty());
    list.list_grid().setFocus();
    list.list_grid().SetFocusCell(1, kColParity);
  }
};

TEST_F(WorkListKeysTest, EnterOnARowOpensTheSowsCard) {
  SowWorkListDialog list(files());
  OpenRuleList(list);
  const int sow = list.list().rows()[0].sow_index;
  int card_sow = -1;
  ui::testing::OnNextModal<SowCardDialog>([&](SowCardDialog& card) {
    card_sow = card.model().sow_index();
    EXPECT_EQ(card.TitleText(), "Sokort");
    PressOk(card);
    EXPECT_TRUE(card.ended());
  });
  Press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return card_sow >= 0; }, 10000));
  EXPECT_EQ(card_sow, sow);
  EXPECT_FALSE(list.ended());
}

TEST_F(WorkListKeysTest, EscapeLeavesTheStationOverlay) {
  SowWorkListDialog list(files());
  OpenRuleList(list);
  host_.AnswerMenu(work_list_commands::kTransponder);
  list.SendMessage(ui::WM_COMMAND, ui::MAKEWPARAM(SowWorkListDialog::kFunctionsMenu, 0), 0);
  ASSERT_TRUE(list.overlay().is_open());
  list.overlay_grid().setFocus();
  Press(Qt::Key_Escape);
  EXPECT_FALSE(list.overlay().is_open());
  EXPECT_TRUE(list.overlay_grid().isHidden());
  EXPECT_FALSE(list.ended());
  // Escape on the list itself ends the screen as its OK does.
  list.list_grid().setFocus();
  Press(Qt::Key_Escape);
  EXPECT_TRUE(list.ended());
}

}  // namespace
}  // namespace veltrano::trugo
