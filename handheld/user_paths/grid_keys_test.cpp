// Enter and Escape typed on the grids of the sow card and the sow work list
// reach the grids: Enter on a farrowing of the cycle page opens the field
// editor (on a litter's count, the litter's gilt numbering), Escape ends a
// cell edit and then confirms the editor, Enter on a
// work-list row opens the sow's card, Escape leaves the station overlay; the
// title bar's "ok" stores the field editor's values (and is ignored while a
// cell is edited).
#include "handheld/datastore/event_record.h"
#include "handheld/registers/batches/gilt_numbering_dialog.h"
#include "handheld/registers/screens/register_screens.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/worklist/work_list_rule.h"
#include "handheld/resources/texts/text_table.h"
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

  // "Haen.dat" record `position`, as bytes.
  std::string EventAt(int64_t position) {
    return FileBytes("Haen.dat").substr(static_cast<std::size_t>(12 + position * 44), 44);
  }

  // The card on a sow with a farrowing, open on her cycle page, where Enter
  // was pressed on the stillborn cell of her latest farrowing: the field
  // editor is open on it, with the focus. `position` is the farrowing's
  // record in "Haen.dat".
  struct CardOnAFarrowing {
    std::unique_ptr<SowCardDialog> card;
    int64_t position = -1;
  };
  CardOnAFarrowing EnterOnAFarrowing() {
    CardOnAFarrowing opened;
    CardSowIndex = SowWithAFarrowing();
    EXPECT_GE(CardSowIndex, 0);
    if (CardSowIndex < 0) return opened;
    CardOpenMode = -kPageOverview;
    opened.card = std::make_unique<SowCardDialog>(files());
    const int item = EnterOnHerLatestFarrowing(*opened.card);
    if (item >= 0 && opened.card->edit_kind() == kEventFarrowing) {
      opened.position = opened.card->model().lists().main.positions[static_cast<size_t>(item)];
    }
    return opened;
  }

  // Shows the card and presses Enter on the stillborn cell of her latest
  // farrowing; gives the farrowing's row in her main list.
  static int EnterOnHerLatestFarrowing(SowCardDialog& card) {
    Show(card);
    grid::CGridCtrl& page = card.event_grid();
    const EventRowList& main = card.model().lists().main;
    int row = -1;
    int item = -1;
    for (int r = 1; r < page.GetRowCount(); ++r) {
      const int data = page.GetCellData(r, cycle_col::kStillborn);
      if (data > item && data < main.count() && main.rows[static_cast<size_t>(data)].EditedKind() == kEventFarrowing) {
        row = r;
        item = data;
      }
    }
    EXPECT_GT(row, 0);
    if (row <= 0) return -1;
    page.setFocus();
    page.SetFocusCell(row, cycle_col::kStillborn);
    Press(Qt::Key_Return);
    EXPECT_EQ(card.edit_kind(), kEventFarrowing);
    EXPECT_FALSE(card.editor_grid().isHidden());
    card.editor_grid().setFocus();
    return item;
  }

  // Moves the focus of `grid` down to `row` with the arrow key.
  static void DownTo(grid::CGridCtrl& grid, int row) {
    for (int step = 0; step < 20 && grid.GetFocusCell().row < row; ++step) Press(Qt::Key_Down);
    ASSERT_EQ(grid.GetFocusCell().row, row);
  }
};

TEST_F(GridKeysTest, FarrowingCountsTypedWithTheKeysAreStoredByOk) {
  const CardOnAFarrowing opened = EnterOnAFarrowing();
  ASSERT_GE(opened.position, 0);
  SowCardDialog& card = *opened.card;
  const int64_t position = opened.position;
  const int index = card.model().sow_index();
  const std::string before = EventAt(position);
  const int born = Int16At(before, event_layout::kFarrowingBornAlive) == 12 ? 11 : 12;
  const int dead = Int16At(before, event_layout::kFarrowingStillborn) == 1 ? 2 : 1;
  grid::CGridCtrl& editor = card.editor_grid();

  // "Lev." (row 2): a digit typed and Escape: the edit ends, nothing taken.
  DownTo(editor, 2);
  const std::string born_shown = editor.GetCellText(2, 1);
  Type("7");
  ASSERT_TRUE(editor.m_bEditInProgress);
  Press(Qt::Key_Escape);
  EXPECT_FALSE(editor.m_bEditInProgress);
  EXPECT_EQ(editor.GetCellText(2, 1), born_shown);
  EXPECT_EQ(card.edit_kind(), kEventFarrowing);

  // The count typed; "ok" while the cell is being edited is ignored.
  Type(std::to_string(born));
  ASSERT_TRUE(editor.m_bEditInProgress);
  PressOk(card);
  EXPECT_TRUE(editor.m_bEditInProgress);
  EXPECT_EQ(card.edit_kind(), kEventFarrowing);
  EXPECT_FALSE(card.ended());
  Press(Qt::Key_Return);
  EXPECT_FALSE(editor.m_bEditInProgress);
  EXPECT_EQ(editor.GetCellText(2, 1), std::to_string(born));
  // "Døde" (row 3).
  DownTo(editor, 3);
  Type(std::to_string(dead));
  Press(Qt::Key_Return);
  EXPECT_EQ(editor.GetCellText(3, 1), std::to_string(dead));
  EXPECT_EQ(EventAt(position), before);  // nothing written before "ok"
  testsupport::SaveScreenshot(card, "sow_card_field_editor_title_bar.png");

  // "ok" stores the farrowing with its counts and closes the editor.
  PressOk(card);
  EXPECT_EQ(card.edit_kind(), 0);
  EXPECT_TRUE(editor.isHidden());
  EXPECT_FALSE(card.ended());
  const std::string farrowing = EventAt(position);
  EXPECT_EQ(Int16At(farrowing, event_layout::kAnimal), files().sow_table().at(index).file_number());
  EXPECT_EQ(farrowing.at(event_layout::kKindFlags) & 0x0F, kEventFarrowing);
  EXPECT_EQ(Int16At(farrowing, event_layout::kFarrowingBornAlive), born);
  EXPECT_EQ(Int16At(farrowing, event_layout::kFarrowingStillborn), dead);

  // With no editor open "ok" closes the card.
  PressOk(card);
  EXPECT_TRUE(card.ended());
  EXPECT_EQ(card.dialog_result(), ui::IDOK);
}

TEST_F(GridKeysTest, EscapeInTheFieldEditorConfirmsIt) {
  const CardOnAFarrowing opened = EnterOnAFarrowing();
  ASSERT_GE(opened.position, 0);
  SowCardDialog& card = *opened.card;
  const int64_t position = opened.position;
  const int born = Int16At(EventAt(position), event_layout::kFarrowingBornAlive) == 9 ? 8 : 9;
  DownTo(card.editor_grid(), 2);
  Type(std::to_string(born));
  Press(Qt::Key_Return);
  // Escape with no cell in edit: the editor is confirmed, the value stored.
  Press(Qt::Key_Escape);
  EXPECT_EQ(card.edit_kind(), 0);
  EXPECT_FALSE(card.ended());
  EXPECT_EQ(Int16At(EventAt(position), event_layout::kFarrowingBornAlive), born);
}

// Enter on the born-alive count of a farrowed sow's litter opens the gilt
// numbering of that litter, whose first animal is proposed female: her
// litter has female piglets.
TEST_F(GridKeysTest, EnterOnALittersCountNumbersItsFirstGiltAsAFemale) {
  InstallRegisterScreens(files());  // as the program does at start
  CardSowIndex = -1;
  for (int i = 0; i < files().sow_table().size() && CardSowIndex < 0; ++i) {
    if (files().sow_table().at(i).status() == kStatusFarrowed) CardSowIndex = i;
  }
  ASSERT_GE(CardSowIndex, 0);
  CardOpenMode = -kPageOverview;
  SowCardDialog card(files());
  Show(card);
  grid::CGridCtrl& page = card.event_grid();
  const EventRowList& main = card.model().lists().main;
  int row = -1;
  for (int r = 1; r < page.GetRowCount(); ++r) {
    if (page.GetCellData(r, cycle_col::kBornAlive) == main.count() - 1) row = r;
  }
  ASSERT_GT(row, 0);
  ASSERT_EQ(main.rows.back().EditedKind(), kEventFarrowing);
  page.setFocus();
  page.SetFocusCell(row, cycle_col::kBornAlive);

  std::string proposed_sex;
  ui::testing::OnNextModal<GiltNumberingDialog>([&](GiltNumberingDialog& numbering) {
    TapBarButton(numbering, 0);  // "Ret": a row with its proposals
    QCoreApplication::processEvents();
    if (numbering.grid().GetRowCount() > 1) proposed_sex = numbering.grid().GetCellText(1, 1);
  });
  Press(Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !proposed_sex.empty(); }, 10000));
  EXPECT_EQ(proposed_sex, std::string(TableText(6, 84)));
  SetGiltNumberingRunner(nullptr);
}

// Work lists: a rule for mated sows gives a list with rows.
class WorkListKeysTest : public GridKeysTest {
 protected:
  void SetUp() override {
    GridKeysTest::SetUp();
    WriteMatedSowRule("Foderkontrol", kRepeatDaily, 0, 200);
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
