// The grid as a widget on a dialog: real editors and drop-down lists, real
// stylus and key events, tap-and-hold, drawing, and a screenshot for a person
// to look at.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <set>

#include "handheld/grid/CellComboList.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/grid/GridTestSupport.h"
#include "handheld/grid/GridTextFit.h"
#include "platform/ui/dialog.h"
#include "platform/ui/soft_input_panel.h"
#include "platform/ui/tap_hold.h"
#include "platform/ui/test_application.h"
#include "platform/ui/virtual_keys.h"
#include "platform/ui/window_messages.h"

namespace veltrano::trugo::grid {
namespace {

using testing::kPostedCommand;
using testing::Note;
using namespace veltrano::ui;

// Builds a 160 by 200 dialog with one custom control, id 1002 of class "HerdGrid"; GridScreen
// binds its grid to that id, and every notification and command filter below checks the same id.
DialogTemplate GridTemplate() {
  DialogTemplate t;
  t.id = 901;
  t.caption = "Grid";
  t.cx = 160;
  t.cy = 200;
  t.controls = {{ControlKind::kCustom, 1002, "", 0, 0, 160, 150, 0, 0, 0, "HerdGrid"}};
  return t;
}

// A screen with one grid: records what the grid tells it and answers as told.
class GridScreen : public Dialog {
 public:
  // BindControl runs before the dialog is created, so the grid is already tied to control 1002
  // when Create builds the window. The 244 by 204 geometry minus kGridEdge on each side (244 - 2*2
  // = 240, 204 - 2*2 = 200) gives the stated client area.
  GridScreen() : Dialog(GridTemplate()) {
    BindControl(1002, grid);
    grid.setGeometry(0, 0, 244, 204);  // a client area of 240 x 200
  }

  CGridCtrl grid;
  // Each GridNotify code with its row and column, plus kPostedCommand entries from OnCommand.
  // Tests compare the whole sequence, so order and count both matter.
  std::vector<Note> notes;
  std::vector<Note> records;    // virtual mode: GETDISPINFO (row, col), CACHEHINT (rows)
  std::vector<CellRange> hints;
  // Notify code to the value OnNotify returns for it; tests put -1 here to refuse a
  // GRIDN_BEGINEDIT or GRIDN_ENDEDIT. Codes not listed are answered 0.
  std::map<int32_t, int32_t> answers;
  // Copied from the grid inside the GRIDN_ENDEDIT handler. Tests preset m_bLastEditAccepted to the
  // opposite value to show that the end itself set it.
  bool acceptedAtLastEnd = true;
  std::string textAtLastEnd;

 protected:
  // Ignores anything not from this grid on control 1002. GETDISPINFO is answered with the text of
  // row*10+col, so cell (7,2) reads "72". CACHEHINT stores its minRow and maxRow in a Note's row
  // and col slots, and keeps the whole range in hints.
  LRESULT OnNotify(int id, NotifyHeader* header) override {
    if (id != 1002 || header->hwndFrom != &grid) return 0;
    if (header->code == GRIDN_GETDISPINFO) {
      GridItem& item = static_cast<GridDispInfo*>(header)->item;
      records.push_back({header->code, item.row, item.col});
      item.text = std::to_string(item.row * 10 + item.col);
      return 0;
    }
    if (header->code == GRIDN_CACHEHINT) {
      const CellRange& range = static_cast<GridCacheHint*>(header)->range;
      records.push_back({header->code, range.minRow, range.maxRow});
      hints.push_back(range);
      return 0;
    }
    // Every code other than the two virtual-mode records is read as a GridNotify carrying a row
    // and column.
    const auto* n = static_cast<GridNotify*>(header);
    notes.push_back({n->code, n->iRow, n->iColumn});
    // Taken while the grid is still asking, so textAtLastEnd shows what the cell held at the
    // moment the screen was told. For an accepted edit that is already the new text; for Escape it
    // is the restored old one.
    if (n->code == GRIDN_ENDEDIT) {
      acceptedAtLastEnd = grid.m_bLastEditAccepted;
      textAtLastEnd = grid.GetCellText(n->iRow, n->iColumn);
    }
    const auto it = answers.find(n->code);
    return it == answers.end() ? 0 : it->second;
  }
  // A tap's BN_CLICKED arrives as a posted WM_COMMAND and is stored with row and column -1. Every
  // command is reported as handled.
  bool OnCommand(int id, int code, LPARAM) override {
    if (id == 1002 && code == BN_CLICKED) notes.push_back({kPostedCommand, -1, -1});
    return true;
  }
};

class GridCtrlTest : public ::testing::Test {
 protected:
  // Twelve rows of 20 pixels (240) in a 200-pixel-high client need the vertical bar. Redraw is off
  // while the sizes are set, then turned back on with a single repaint. A zero margin keeps the
  // text area equal to the cell bounds.
  void SetUp() override {
    TestApplication();
    // The panel state is static, so it is reset here; otherwise an editor raised in one test would
    // leave IsUp true in the next.
    SoftInputPanel::Reset();
    screen = std::make_unique<GridScreen>();
    CGridCtrl& g = screen->grid;
    g.SetRedraw(false);
    g.SetDefaultCellMargin(0);
    g.SetRowCount(12);
    g.SetColumnCount(4);
    g.SetFixedRowCount(1);
    for (int r = 0; r < 12; ++r) g.SetRowHeight(r, 20);
    for (int c = 0; c < 4; ++c) g.SetColumnWidth(c, 55);
    g.SetRedraw(true, true);
    // The dialog is created only after the grid is set up, and Settle then delivers the events
    // queued by creation and the first paint.
    screen->Create();
    Settle();
  }
  void TearDown() override { screen.reset(); }

  // Posted messages, such as the command after a tap or a second message posted by the first, need
  // more than one pass of the event loop. Three passes are run before any check.
  static void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  CGridCtrl& grid() { return screen->grid; }
  // GetCellBounds gives client coordinates, and the widget's origin lies kGridEdge further out. A
  // negative dx or dy picks the middle of the cell, while for example dx 1 means one pixel inside
  // its left edge.
  QPoint WidgetPoint(int row, int col, int dx = -1, int dy = -1) {
    GridRect r;
    EXPECT_TRUE(grid().GetCellBounds(row, col, &r));
    const int x = dx < 0 ? (r.left + r.right) / 2 : r.left + dx;
    const int y = dy < 0 ? (r.top + r.bottom) / 2 : r.top + dy;
    return QPoint(x + kGridEdge, y + kGridEdge);
  }
  // The focus move sends its own selection notices; clearing notes afterwards keeps them out of
  // each test's expected sequence.
  void Focus(int row, int col) {
    grid().SetFocusCell(row, col);
    screen->notes.clear();
  }
  // Both helpers return nullptr when nothing is open or when the open widget is of the other kind,
  // so Editor() also serves as "no text editor".
  QLineEdit* Editor() { return dynamic_cast<QLineEdit*>(grid().OpenEditorWidget()); }
  CellComboList* List() { return dynamic_cast<CellComboList*>(grid().OpenEditorWidget()); }

  std::unique_ptr<GridScreen> screen;
};

// The hold time is cut to 30 ms so the hold below is recognised quickly in the wait.
TEST_F(GridCtrlTest, TapsAndHoldsSendTheirSequences) {
  grid().HoldRecognizer()->set_hold_time_ms(30);
  Focus(2, 1);
  // A tap on an unfocused cell: the selection is cleared, the new cell is selected with a
  // changing/changed pair, then NM_CLICK arrives. The posted command comes last because it is only
  // delivered once Settle runs the loop.
  QTest::mouseClick(&grid(), Qt::LeftButton, {}, WidgetPoint(4, 2));
  Settle();
  EXPECT_EQ(screen->notes, (std::vector<Note>{{GRIDN_SELCHANGED, -1, -1},
                                              {GRIDN_SELCHANGED, 4, 2},
                                              {GRIDN_SELCHANGING, 4, 2},
                                              {GRIDN_SELCHANGED, 4, 2},
                                              {NM_CLICK, 4, 2},
                                              {kPostedCommand, -1, -1}}));
  // Tap-and-hold on a header cell: the focus goes below it, the activation
  // names the header; the lifted stylus adds nothing.
  screen->notes.clear();
  // The press alone must produce the hold's two notes, so the test waits before releasing. The
  // focus lands on row 1, the first row below fixed row 0, while GRIDN_ACTIVATE names the header
  // cell (0,3).
  QTest::mousePress(&grid(), Qt::LeftButton, {}, WidgetPoint(0, 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen->notes.size() >= 2; }, 10000));
  QTest::mouseRelease(&grid(), Qt::LeftButton, {}, WidgetPoint(0, 3));
  Settle();
  EXPECT_EQ(screen->notes,
            (std::vector<Note>{{GRIDN_SELCHANGED, 1, 3}, {GRIDN_ACTIVATE, 0, 3}}));
}

// Only a tap on the cell that already has the focus opens its editor; the editor starts with the
// cell's text, and the soft input panel goes up with it.
TEST_F(GridCtrlTest, TapOnTheEditableFocusCellOpensTheEditorAndRaisesThePanel) {
  grid().SetCellText(3, 1, "17");
  Focus(3, 1);
  QTest::mouseClick(&grid(), Qt::LeftButton, {}, WidgetPoint(3, 1));
  Settle();
  EXPECT_EQ(screen->notes,
            (std::vector<Note>{{GRIDN_BEGINEDIT, 3, 1}, {kPostedCommand, -1, -1}}));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text(), "17");
  EXPECT_TRUE(grid().m_bEditInProgress);
  EXPECT_TRUE(SoftInputPanel::IsUp());
}

// With GRIDN_BEGINEDIT answered -1, F2 produces only the question: no editor opens, no edit flag
// is set and no end notice follows.
TEST_F(GridCtrlTest, BeginVetoOpensNothing) {
  screen->answers[GRIDN_BEGINEDIT] = -1;
  Focus(3, 1);
  QTest::keyClick(&grid(), Qt::Key_F2);
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_FALSE(grid().m_bEditInProgress);
  EXPECT_EQ(screen->notes, (std::vector<Note>{{GRIDN_BEGINEDIT, 3, 1}}));
}

// Typing "12" after the starting "5" gives "512", showing the editor opens with its caret at the
// end. The first Return is refused by GRIDN_ENDEDIT -1: the editor stays open and the cell keeps
// "5". The second Return, answered 0, stores the text, marks the cell modified and moves the focus
// one column to the right.
TEST_F(GridCtrlTest, RejectedEndKeepsTheEditorThenAcceptedEndMovesOn) {
  grid().SetCellText(3, 1, "5");
  Focus(3, 1);
  QTest::keyClick(&grid(), Qt::Key_F2);
  Settle();
  ASSERT_NE(Editor(), nullptr);
  QTest::keyClicks(Editor(), "12");
  screen->answers[GRIDN_ENDEDIT] = -1;
  QTest::keyClick(Editor(), Qt::Key_Return);
  Settle();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text(), "512");
  EXPECT_EQ(grid().GetCellText(3, 1), "5");
  EXPECT_EQ(grid().GetFocusCell(), CellId(3, 1));
  EXPECT_TRUE(grid().m_bEditInProgress);

  screen->answers.clear();
  screen->notes.clear();
  QTest::keyClick(Editor(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_EQ(grid().GetCellText(3, 1), "512");
  EXPECT_EQ(screen->textAtLastEnd, "512");
  EXPECT_TRUE(grid().IsMarkedModified(3, 1));
  EXPECT_FALSE(grid().m_bEditInProgress);
  EXPECT_EQ(grid().GetFocusCell(), CellId(3, 2));  // Enter moves on as Tab does
  EXPECT_FALSE(grid().IsCellEditing(3, 1));
}

// Cell (2,1) was never given text, so Backspace opens and at once cancels the edit. Presetting
// m_bLastEditAccepted to 1 proves the cancel reported not accepted.
TEST_F(GridCtrlTest, BackspaceOnAnEmptyCellCancelsAtOnce) {
  Focus(2, 1);
  grid().m_bLastEditAccepted = 1;
  QTest::keyClick(&grid(), Qt::Key_Backspace);
  Settle();
  EXPECT_EQ(screen->notes, (std::vector<Note>{{GRIDN_BEGINEDIT, 2, 1}, {GRIDN_ENDEDIT, 2, 1}}));
  EXPECT_FALSE(screen->acceptedAtLastEnd);
  EXPECT_EQ(Editor(), nullptr);
  EXPECT_FALSE(grid().m_bEditInProgress);
}

// A printable first key replaces the old text with itself, while space opens the editor on the old
// text unchanged. Escape after each case restores "old".
TEST_F(GridCtrlTest, FirstKeyTypesCharactersButKeysOnlySelect) {
  struct Case {
    uint32_t key;
    const char* after;
  };
  const std::vector<Case> cases = {{'x', "x"}, {' ', "old"}, {'#', "#"}, {'(', "("}};
  for (const Case& c : cases) {
    grid().SetCellText(2, 1, "old");
    Focus(2, 1);
    // CharTyped is the grid's own entry for a typed character, used here without going through a
    // Qt key event.
    grid().CharTyped(c.key);
    Settle();
    ASSERT_NE(Editor(), nullptr) << c.key;
    EXPECT_EQ(Editor()->text().toStdString(), c.after) << c.key;
    QTest::keyClick(Editor(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(grid().GetCellText(2, 1), "old");
  }
}

// The limit of 3 is set through the item mask. The initial text is cut to "123", a fourth typed
// key is refused, and a paste of "abcdef" over the selection keeps only "abc". Escape restores
// "12345", showing the cell itself was never shortened. On an empty cell, '7' plus "8901" stops at
// "789".
TEST_F(GridCtrlTest, EditLimitHoldsForEveryWayIn) {
  GridItem item;
  item.row = 2;
  item.col = 1;
  item.mask = mask::kText | mask::kEditLimit;
  item.text = "12345";
  item.editLimit = 3;
  grid().SetCellFromItem(&item);
  Focus(2, 1);
  QTest::keyClick(&grid(), Qt::Key_F2);
  Settle();
  ASSERT_NE(Editor(), nullptr);
  EXPECT_EQ(Editor()->text(), "123");  // the initial text
  QTest::keyClick(Editor(), Qt::Key_4);
  EXPECT_EQ(Editor()->text(), "123");  // typed
  Editor()->selectAll();
  QApplication::clipboard()->setText("abcdef");
  Editor()->paste();
  EXPECT_EQ(Editor()->text(), "abc");  // pasted
  // Escape gives the cell its whole old text back.
  QTest::keyClick(Editor(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(grid().GetCellText(2, 1), "12345");
  EXPECT_FALSE(screen->acceptedAtLastEnd);
  // A first key beyond the limit does not appear either.
  grid().SetCellText(2, 1, "");
  Focus(2, 1);
  grid().CharTyped('7');
  Settle();
  ASSERT_NE(Editor(), nullptr);
  QTest::keyClicks(Editor(), "8901");
  EXPECT_EQ(Editor()->text(), "789");
}

// Cell (3,2) becomes a drop-down list with three choices and the text "Nej", at index 0, and it
// has the focus before each test.
class GridComboTest : public GridCtrlTest {
 protected:
  void SetUp() override {
    GridCtrlTest::SetUp();
    grid().SetCellType<CGridCellCombo>(3, 2);
    auto* combo = dynamic_cast<CGridCellCombo*>(grid().GetCell(3, 2));
    combo->SetChoices({"Nej", "Ja", "Maybe"});
    combo->SetComboStyle(CBS_DROPDOWNLIST);
    grid().SetCellText(3, 2, "Nej");
    Focus(3, 2);
  }
  CGridCellCombo* Combo() { return dynamic_cast<CGridCellCombo*>(grid().GetCell(3, 2)); }
  // F2 must open the list already dropped and set the grid's edit flag; the list tests start from
  // here.
  void Open() {
    QTest::keyClick(&grid(), Qt::Key_F2);
    Settle();
    ASSERT_NE(List(), nullptr);
    EXPECT_TRUE(List()->IsDropped());
    EXPECT_TRUE(grid().m_bEditInProgress);
  }
};

// Down moves from "Nej" to "Ja", and Return picks it. The edit ends accepted, the list closes and
// the focus moves right to (3,3), as Enter does in a text cell.
TEST_F(GridComboTest, PickEndsLikeEnter) {
  Open();
  QTest::keyClick(List()->view(), Qt::Key_Down);
  QTest::keyClick(List()->view(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(grid().GetCellText(3, 2), "Ja");
  EXPECT_TRUE(screen->acceptedAtLastEnd);
  EXPECT_FALSE(grid().m_bEditInProgress);
  EXPECT_FALSE(Combo()->IsBeingEdited());
  EXPECT_EQ(List(), nullptr);
  // The pick moved the focus on as Enter does.
  EXPECT_EQ(grid().GetFocusCell(), CellId(3, 3));
}

// After Down, Escape puts back "Nej" before GRIDN_ENDEDIT is sent, and the focus stays on the
// combo cell.
TEST_F(GridComboTest, EscapeRestoresAndIsNotAccepted) {
  Open();
  QTest::keyClick(List()->view(), Qt::Key_Down);
  QTest::keyClick(List()->view(), Qt::Key_Escape);
  Settle();
  EXPECT_EQ(screen->textAtLastEnd, "Nej");
  EXPECT_EQ(grid().GetCellText(3, 2), "Nej");
  EXPECT_FALSE(screen->acceptedAtLastEnd);
  EXPECT_FALSE(grid().m_bEditInProgress);
  EXPECT_EQ(grid().GetFocusCell(), CellId(3, 2));
}

// Tab ends the edit as accepted with the text unchanged and moves the focus right.
TEST_F(GridComboTest, TabLeavesAndMovesOn) {
  Open();
  QTest::keyClick(List()->view(), Qt::Key_Tab);
  Settle();
  EXPECT_EQ(grid().GetCellText(3, 2), "Nej");
  EXPECT_TRUE(screen->acceptedAtLastEnd);
  EXPECT_EQ(grid().GetFocusCell(), CellId(3, 3));
  EXPECT_FALSE(grid().m_bEditInProgress);
}

// Unlike the text editor, a refused pick does not keep the list open: the list closes, the edit
// ends and the cell keeps "Nej".
TEST_F(GridComboTest, RejectedPickStillEndsTheEdit) {
  screen->answers[GRIDN_ENDEDIT] = -1;
  Open();
  QTest::keyClick(List()->view(), Qt::Key_Down);
  QTest::keyClick(List()->view(), Qt::Key_Return);
  Settle();
  EXPECT_EQ(grid().GetCellText(3, 2), "Nej");
  EXPECT_EQ(List(), nullptr);
  EXPECT_FALSE(Combo()->IsBeingEdited());
  EXPECT_FALSE(grid().m_bEditInProgress);
}

// 'm' opens the list on the first choice beginning with it, here "Maybe". The drop-down is also no
// wider than 200 pixels.
TEST_F(GridComboTest, ALetterOpensOnTheNextChoiceWithIt) {
  grid().CharTyped('m');
  Settle();
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->currentText(), "Maybe");
  EXPECT_LE(List()->GetDropWidth(), 200);
}

// The cell is read-only, yet a tap on the box still toggles it. The box has a rectangle only after
// a paint, hence the grab.
TEST_F(GridCtrlTest, CheckBoxTogglesOnItsBoxOnly) {
  grid().SetCellType<CGridCellCheck>(5, 1);
  grid().SetCellState(5, 1, state::kReadOnly);  // a tap still toggles
  auto* box = dynamic_cast<CGridCellCheck*>(grid().GetCell(5, 1));
  (void)grid().grab();  // drawn once, so the box has a place
  const GridRect b = box->GetCheckBoxRect();
  auto tapAt = [&](int x, int y) {
    screen->notes.clear();
    QTest::mouseClick(&grid(), Qt::LeftButton, {}, QPoint(x + kGridEdge, y + kGridEdge));
    Settle();
  };
  // Preset to 0 so that the toggle's GRIDN_ENDEDIT must set it to accepted.
  grid().m_bLastEditAccepted = 0;
  tapAt(b.left + 2, b.top + 2);
  EXPECT_EQ(box->GetCheck(), 1);
  EXPECT_TRUE(screen->acceptedAtLastEnd);
  EXPECT_NE(std::find(screen->notes.begin(), screen->notes.end(), Note{GRIDN_ENDEDIT, 5, 1}),
            screen->notes.end());
  tapAt(b.right - 2, b.top + 2);  // within 4 pixels of the box's right edge
  EXPECT_EQ(box->GetCheck(), 1);
  // A cell in kLockedBackColour does not toggle, even on the spot that toggled it above.
  grid().SetCellBackColour(5, 1, kLockedBackColour);
  tapAt(b.left + 2, b.top + 2);
  EXPECT_EQ(box->GetCheck(), 1);
  // '0' clears it (through the begin-edit question).
  Focus(5, 1);
  // No Settle is needed here: the begin and end questions and the change all happen inside
  // CharTyped.
  grid().CharTyped('0');
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_EQ(screen->notes, (std::vector<Note>{{GRIDN_BEGINEDIT, 5, 1}, {GRIDN_ENDEDIT, 5, 1}}));
}

// A hold on the box activates the cell instead of toggling it. The last note must be
// GRIDN_ACTIVATE for (5,1), and the check stays 0.
TEST_F(GridCtrlTest, HoldOnACheckBoxDoesNotToggle) {
  grid().HoldRecognizer()->set_hold_time_ms(30);
  grid().SetCellType<CGridCellCheck>(5, 1);
  auto* box = dynamic_cast<CGridCellCheck*>(grid().GetCell(5, 1));
  (void)grid().grab();
  const GridRect b = box->GetCheckBoxRect();
  const QPoint p(b.left + 2 + kGridEdge, b.top + 2 + kGridEdge);
  screen->notes.clear();
  QTest::mousePress(&grid(), Qt::LeftButton, {}, p);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->notes.empty(); }, 10000));
  QTest::mouseRelease(&grid(), Qt::LeftButton, {}, p);
  Settle();
  EXPECT_EQ(box->GetCheck(), 0);
  EXPECT_EQ(screen->notes.back(), (Note{GRIDN_ACTIVATE, 5, 1}));
}

// A tap anywhere on the drawn box toggles it, whether the cell has the focus
// or not, and whatever the cell's text and read-only bit; what is typed into
// a check cell never becomes its text: only '0' and '1' change the box, and
// only when they change it.
TEST_F(GridCtrlTest, ACheckBoxTogglesByTapFocusedOrNotAndTakesNoText) {
  struct Case {
    const char* what;
    const char* label;
    bool read_only;
  };
  const Case cases[] = {{"empty, editable (box centred)", "", false},
                        {"empty, read-only", "", true},
                        {"labelled, editable (box at the left)", "Ja", false}};
  // Row is incremented before use, so the three cases use rows 5, 6 and 7.
  int row = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++row;
    grid().SetCellType<CGridCellCheck>(row, 1);
    grid().SetCellText(row, 1, c.label);
    if (c.read_only) grid().SetCellState(row, 1, state::kReadOnly);
    auto* box = dynamic_cast<CGridCellCheck*>(grid().GetCell(row, 1));
    ASSERT_NE(box, nullptr);
    // Moving the focus away first makes the first tap land on an unfocused check cell.
    Focus(2, 2);
    (void)grid().grab();  // drawn once, so the box has a place
    const GridRect b = box->GetCheckBoxRect();
    // Its centre, its top-left corner and its bottom edge.
    const std::vector<QPoint> spots = {{(b.left + b.right) / 2, (b.top + b.bottom) / 2},
                                       {b.left, b.top},
                                       {b.left + (b.right - b.left) / 2, b.bottom - 1}};
    int expected = 0;
    // Three spots with two taps each make six toggles, so expected ends at 0, which the ASSERT
    // after the loop relies on. After every tap no editor is open and the focus is on the check
    // cell.
    for (const QPoint& spot : spots) {
      for (int tap = 0; tap < 2; ++tap) {
        QTest::mouseClick(&grid(), Qt::LeftButton, {}, spot + QPoint(kGridEdge, kGridEdge));
        Settle();
        expected = 1 - expected;
        EXPECT_EQ(box->GetCheck(), expected) << "tap " << tap << " at " << spot.x() << "," << spot.y();
        EXPECT_EQ(Editor(), nullptr);
        EXPECT_FALSE(grid().m_bEditInProgress);
        EXPECT_EQ(grid().GetFocusCell(), CellId(row, 1));
      }
    }
    ASSERT_EQ(box->GetCheck(), 0);
    // The top-left corner is tapped once more to leave the box ticked for the key checks.
    QTest::mouseClick(&grid(), Qt::LeftButton, {}, QPoint(b.left + kGridEdge, b.top + kGridEdge));
    Settle();
    ASSERT_EQ(box->GetCheck(), 1);
    // Keys that would open a text cell's editor, '1' on the ticked box and
    // Delete: nothing reaches the screen and nothing changes.
    screen->notes.clear();
    for (Qt::Key key : {Qt::Key_X, Qt::Key_5, Qt::Key_Space, Qt::Key_1, Qt::Key_F2, Qt::Key_Backspace,
                        Qt::Key_Delete}) {
      QTest::keyClick(&grid(), key);
      Settle();
    }
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_FALSE(grid().m_bEditInProgress);
    EXPECT_EQ(grid().GetCellText(row, 1), c.label);
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_TRUE(screen->notes.empty());
    // '0' clears it once; a second '0' is no change.
    QTest::keyClick(&grid(), Qt::Key_0);
    QTest::keyClick(&grid(), Qt::Key_0);
    Settle();
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_EQ(screen->notes, (std::vector<Note>{{GRIDN_BEGINEDIT, row, 1}, {GRIDN_ENDEDIT, row, 1}}));
    EXPECT_EQ(grid().GetCellText(row, 1), c.label);
  }
}

// The long text in (5,1) is the widest content of column 1, so fitting must give exactly its
// measured width.
TEST_F(GridCtrlTest, DoubleTapOnAHeaderDividerFitsThatColumn) {
  grid().SetCellText(5, 1, "a rather long text, wider than an empty cell");
  const int before = grid().GetColumnWidth(1);
  // The last two pixel columns of header cell 1 are its right divider.
  QTest::mouseDClick(&grid(), Qt::LeftButton, {}, WidgetPoint(0, 1, before - 2, 5));
  Settle();
  const int fitted = grid().GetColumnWidth(1);
  EXPECT_GT(fitted, before);
  EXPECT_EQ(fitted, grid().GetCell(5, 1)->MeasureCell().width());
  // The first pixel columns of header cell 2 mean the column to its left.
  grid().SetCellText(6, 1, "an even longer text than that one, wider than an empty cell");
  // An x offset of 1 lies at the start of header cell 2, which fits column 1 again, now to row 6's
  // longer text.
  QTest::mouseDClick(&grid(), Qt::LeftButton, {}, WidgetPoint(0, 2, 1, 5));
  Settle();
  EXPECT_GT(grid().GetColumnWidth(1), fitted);
}

// A cell callback that gives every cell "cb" and reports that it answered; its second argument is
// not used.
bool NumberFromCallback(GridDispInfo* info, int32_t) {
  info->item.text = "cb";
  return true;
}

// Virtual mode with 100 rows. EnsureVisible scrolls row 50 into view, and grab paints at once, so
// the records cover exactly one paint.
TEST_F(GridCtrlTest, VirtualModeAsksOncePerDrawnCellAfterTheCacheHint) {
  CGridCtrl& g = grid();
  g.SwitchVirtualMode(true);
  g.SetRedraw(false);
  g.SetRowCount(100);
  g.SetColumnCount(4);
  g.SetFixedRowCount(1);
  for (int r = 0; r < 100; ++r) g.SetRowHeight(r, 20);
  for (int c = 0; c < 4; ++c) g.SetColumnWidth(c, 55);
  g.SetRedraw(true, true);
  g.EnsureVisible(50, 1);
  const CellRange shown = g.GetVisibleCellRange();
  screen->records.clear();
  screen->hints.clear();
  (void)g.grab();

  // The hint first, then one request per drawn cell (header row and the
  // shown rows, every shown column), then the closing hint.
  ASSERT_GE(screen->records.size(), 2u);
  EXPECT_EQ(screen->records.front().code, GRIDN_CACHEHINT);
  EXPECT_EQ(screen->hints.front(), shown);
  EXPECT_EQ(screen->hints.back(), CellRange());
  std::set<std::pair<int, int>> asked;
  size_t requests = 0;
  for (const Note& n : screen->records) {
    if (n.code != GRIDN_GETDISPINFO) continue;
    ++requests;
    asked.insert({n.row, n.col});
    EXPECT_TRUE(n.row == 0 || (n.row >= shown.minRow && n.row <= shown.maxRow)) << n.row;
  }
  // The header row is drawn in addition to the visible range. If, for example, rows 41 to 50 and
  // columns 0 to 3 were shown, that is (1 + 10) * 4 = 44 requests, each for a different cell.
  const size_t drawnRows = 1 + static_cast<size_t>(shown.maxRow - shown.minRow + 1);
  const size_t drawnCols = static_cast<size_t>(shown.maxCol - shown.minCol + 1);
  EXPECT_EQ(requests, drawnRows * drawnCols);
  EXPECT_EQ(asked.size(), requests);  // none asked twice
  // One hint before the paint with the visible range, and one after it with an empty CellRange.
  EXPECT_EQ(screen->hints.size(), 2u);
  // "72" is the screen's answer for row 7, column 2 (7*10+2).
  EXPECT_EQ(g.GetCellText(7, 2), "72");

  // With a cell callback the screen is asked nothing (it still hears the
  // hints around the paint).
  g.SetCallbackFunc(NumberFromCallback, 0);
  screen->records.clear();
  (void)g.grab();
  // With the callback set, every record must be a hint; no GETDISPINFO reaches the screen.
  for (const Note& n : screen->records) EXPECT_EQ(n.code, GRIDN_CACHEHINT);
  EXPECT_EQ(g.GetCellText(7, 2), "cb");
}

TEST_F(GridCtrlTest, AddedRowsTakeTheHeadingsMeasuredHeight) {
  CGridCtrl& g = grid();
  // An index of -1 appends, so the new row follows the twelve existing ones at index 12. Its
  // height comes from measuring its heading text.
  const int withHeading = g.AddRowAt("Heading", -1);
  ASSERT_EQ(withHeading, 12);
  const int measured = g.GetCell(withHeading, 0)->MeasureText("Heading").height();
  EXPECT_EQ(g.GetRowHeight(withHeading), measured);
  // An empty heading gives the default cell height instead. The EXPECT_NE below checks that the
  // two heights differ, so the test can tell the two cases apart.
  const int empty = g.AddRowAt("", 5);
  ASSERT_EQ(empty, 5);
  EXPECT_EQ(g.GetRowHeight(empty), g.GetDefaultCell(true, false)->GetDefaultHeight());
  EXPECT_NE(measured, g.GetDefaultCell(true, false)->GetDefaultHeight());
  // A new column takes the measured width of its heading.
  const int col = g.AddColumnAt("A wide heading", fmt::kLeft, 2);
  ASSERT_EQ(col, 2);
  EXPECT_EQ(g.GetColumnWidth(col), g.GetCell(0, col)->MeasureText("A wide heading").width());
}

TEST_F(GridCtrlTest, FitThenStretchWiderAndNarrowerThanTheClient) {
  CGridCtrl& g = grid();
  struct Case {
    const char* what;
    std::string text;  // put in column 2 of row 5
  };
  for (const Case& c : std::vector<Case>{{"narrower", "1"},
                                         {"wider", "A text far wider than the whole grid is"}}) {
    SCOPED_TRACE(c.what);
    g.SetCellText(5, 2, c.text);
    // Column 3 is hidden with width 0, and fitting must leave it at 0.
    g.SetColumnWidth(3, 0);
    g.FitAllColumnWidths();
    for (int col : {0, 1, 2}) {
      int widest = 0;
      for (int r = 0; r < g.GetRowCount(); ++r) {
        widest = std::max(widest, g.GetCell(r, col)->MeasureCell().width());
      }
      EXPECT_EQ(g.GetColumnWidth(col), widest) << col;
    }
    EXPECT_EQ(g.GetColumnWidth(3), 0);  // hidden stays hidden
    // The horizontal bar is shown exactly when the fitted total exceeds the client width: no for
    // "1", yes for the long text.
    EXPECT_EQ(g.IsHorzBarShown(), g.GetTotalWidth() > g.GetClientRect().Width());
    // Stretching makes the total equal the client width in both directions. In the "wider" case
    // columns shrink, yet each keeps at least 1 pixel.
    g.StretchColumnsToWidth(true);
    EXPECT_EQ(g.GetTotalWidth(), g.GetClientRect().Width());
    for (int col = 0; col < 3; ++col) EXPECT_GE(g.GetColumnWidth(col), 1) << col;
    EXPECT_FALSE(g.IsHorzBarShown());
  }
  // Rows take their tallest cell (an empty cell measures the default size).
  g.SetCellText(6, 1, "Two\nlines");
  g.SetCellFormat(6, 1, fmt::kWordBreak);
  // Word break with two lines makes row 6 taller than row 5, which holds only one-line cells.
  g.FitAllRowHeights();
  auto tallest = [&](int row) {
    int h = 0;
    for (int c = 0; c < g.GetColumnCount(); ++c) h = std::max(h, g.GetCell(row, c)->MeasureCell().height());
    return h;
  };
  EXPECT_EQ(g.GetRowHeight(6), tallest(6));
  EXPECT_GT(g.GetRowHeight(6), g.GetRowHeight(5));
  // Column 3 is shown again before FitAllCells, which fits both widths and heights.
  g.SetColumnWidth(3, 55);
  g.FitAllCells();
  EXPECT_EQ(g.GetColumnWidth(2), g.GetCell(5, 2)->MeasureCell().width());
  EXPECT_EQ(g.GetRowHeight(6), tallest(6));
}

TEST_F(GridCtrlTest, SettingChangeTakesTheNewSystemColours) {
  syscolour::SystemColours colours;
  colours.windowText = 0x202020;
  colours.window = 0xF0F0F0;
  // The new colours are installed, the setting change is sent straight to WindowProc, and the
  // default colours are put back before checking. This shows the grid kept the colours it read at
  // message time.
  syscolour::SetCurrent(colours);
  grid().WindowProc(WM_SETTINGCHANGE, 0, 0);
  syscolour::SetCurrent(syscolour::SystemColours());
  EXPECT_EQ(grid().GetDefaultCell(false, false)->GetBackColour(), 0xF0F0F0u);
  EXPECT_EQ(grid().GetDefaultCell(true, false)->GetForeColour(), 0x202020u);
  // A grid made now starts from the colours of the moment.
  CGridCtrl fresh;
  EXPECT_EQ(fresh.GetDefaultCell(false, false)->GetBackColour(), 0xFFFFFFu);
}

TEST_F(GridCtrlTest, ScrollBarWidgetFollowsTheGrid) {
  QScrollBar* bar = nullptr;
  for (QScrollBar* b : grid().findChildren<QScrollBar*>()) {
    if (b->orientation() == Qt::Vertical) bar = b;
  }
  ASSERT_NE(bar, nullptr);
  // The page step of 180 is the 200-pixel client less the 20-pixel fixed header. One single step
  // is one 20-pixel row, so row 1 scrolls out and row 2 becomes the top non-fixed row.
  EXPECT_TRUE(bar->isVisibleTo(&grid()));  // 12 rows of 20 in 200 pixels
  EXPECT_EQ(bar->pageStep(), 180);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(grid().GetScrollPosition(kVertBar), 20);
  EXPECT_EQ(grid().GetTopLeftNonFixedCell().row, 2);
  EXPECT_EQ(bar->value(), 20);
  // While an edit is open the grid ignores its bars, and the bar stays put.
  Focus(2, 1);
  // F2 opens an edit on (2,1); a bar action made while it is open changes neither the grid's
  // position nor the bar's value.
  QTest::keyClick(&grid(), Qt::Key_F2);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(grid().GetScrollPosition(kVertBar), 20);
  EXPECT_EQ(bar->value(), 20);
}

TEST_F(GridCtrlTest, ScreenshotWithHeadersChecksComboAndEditor) {
  CGridCtrl& g = grid();
  g.SetRedraw(false);
  // Column 0 becomes fixed as a row-number column. Odd rows get a ticked box in column 2, and
  // column 3 reads "Nej" on every third row.
  g.SetFixedColumnCount(1);
  const char* heads[] = {"Nr", "Dato", "OK", "Kode"};
  for (int c = 0; c < 4; ++c) {
    g.SetCellText(0, c, heads[c]);
    g.SetCellFormat(0, c, fmt::kCenter | fmt::kVCenter | fmt::kSingleLine);
  }
  for (int r = 1; r < 12; ++r) {
    g.SetCellText(r, 0, std::to_string(r));
    g.SetCellText(r, 1, "0" + std::to_string(r) + "0326");
    g.SetCellType<CGridCellCheck>(r, 2);
    dynamic_cast<CGridCellCheck*>(g.GetCell(r, 2))->SetCheck(r % 2, false);
    g.SetCellText(r, 3, r % 3 ? "Ja" : "Nej");
  }
  g.SetCellType<CGridCellCombo>(2, 3);
  dynamic_cast<CGridCellCombo*>(g.GetCell(2, 3))->SetChoices({"Ja", "Nej"});
  g.SetCellBackColour(4, 1, kLockedBackColour);
  g.SetCellText(3, 1, "S\xF8" "ren");  // 8-bit text: o-slash in CP1252
  g.SetRedraw(true, true);
  g.SetFocusCell(3, 1);
  // KeyDown is the grid's own key entry; it opens the editor on (3,1) without a Qt event.
  g.KeyDown(VK_F2);
  Settle();
  ASSERT_NE(Editor(), nullptr);
  // The editor shows the cell's 8-bit text converted into the editor's Unicode string.
  EXPECT_EQ(Editor()->text(), QString::fromUtf8("S\xC3\xB8ren"));

  const QImage shot = g.grab().toImage();
  // The picture goes to VELTRANO_TEST_OUTPUT when that is set, otherwise to the temporary
  // directory.
  const QString dir = qEnvironmentVariable("VELTRANO_TEST_OUTPUT", QDir::tempPath());
  ASSERT_TRUE(shot.save(dir + "/grid.png"));
  // Headers in button face, a plain cell in window white, the grey cell grey.
  GridRect r;
  ASSERT_TRUE(g.GetCellBounds(0, 1, &r));
  // Each pixel is sampled a few pixels inside its cell, plus kGridEdge to reach image coordinates,
  // so it hits the cell's background rather than its text or lines.
  EXPECT_EQ(shot.pixelColor(r.left + 4 + kGridEdge, r.top + 3 + kGridEdge), QColor(192, 192, 192));
  ASSERT_TRUE(g.GetCellBounds(6, 3, &r));
  EXPECT_EQ(shot.pixelColor(r.left + 2 + kGridEdge, r.top + 2 + kGridEdge), QColor(255, 255, 255));
  ASSERT_TRUE(g.GetCellBounds(4, 1, &r));
  EXPECT_EQ(shot.pixelColor(r.left + 2 + kGridEdge, r.top + 2 + kGridEdge), QColor(191, 191, 191));
  // Grid lines in light grey at the right end of a scrollable column.
  ASSERT_TRUE(g.GetCellBounds(6, 3, &r));
  // The pixel at the cell's right bound is the grid line, not the cell's background.
  EXPECT_EQ(shot.pixelColor(r.right + kGridEdge, r.top + 5 + kGridEdge), QColor(192, 192, 192));
}

// The fit check's room is what the drawing leaves a heading: the column less
// the fixed cell's two edge pixels, its last pixel (the grid line) and both
// margins. A right-aligned heading one pixel too wide is reported, and so is
// a wrapped label that needs more lines than its row holds.
TEST_F(GridCtrlTest, TextFitCheckMeasuresTheRoomTheCellDrawsIn) {
  CGridCtrl& g = grid();
  const QFontMetrics metrics(g.GridFont());
  const QString heading = QStringLiteral("Farrow");
  // The text's width with no flags and plenty of room, before any cell margin is added.
  const int need = metrics.boundingRect(QRect(0, 0, 1000, 100), 0, heading).width();
  g.SetDefaultCellMargin(2);
  g.SetCellText(0, 0, heading.toStdString());
  g.SetCellText(0, 1, heading.toStdString());
  g.SetCellText(1, 2, "Antal faresoer i alt");
  g.SetCellFormat(1, 2, fmt::kWordBreak);
  // The room needed is the width plus 3 (the fixed cell's two edge pixels and the grid line) plus
  // 4 (two margins of 2). Column 0 fits exactly and column 1, one pixel short, is the only heading
  // reported.
  g.SetColumnWidth(0, need + 3 + 4);      // just room
  g.SetColumnWidth(1, need + 3 + 4 - 1);  // one pixel short
  g.SetColumnWidth(2, 50);
  const std::vector<CellTextFault> headings = CheckLabelTexts(g);
  ASSERT_EQ(headings.size(), 1u);
  EXPECT_EQ(headings[0].col, 1);
  EXPECT_EQ(headings[0].text, "Farrow");
  EXPECT_EQ(CheckLabelTexts(g, {2}).size(), 2u);  // three lines in a 20-px row
  // Three line spacings plus the two margins of 2 give the label room for its three lines, which
  // lowers the count by one.
  g.SetRowHeight(1, 3 * metrics.lineSpacing() + 4);
  EXPECT_EQ(CheckLabelTexts(g, {2}).size(), 1u);

  // The columns fit the grid's window until one more, half its width, comes.
  EXPECT_FALSE(ColumnsFitProblem(g).has_value());
  // A fifth column half the client wide pushes the total past the window, and only then is a fit
  // problem reported.
  g.SetColumnCount(5);
  g.SetColumnWidth(4, g.GetClientRect().Width() / 2);
  EXPECT_TRUE(ColumnsFitProblem(g).has_value());
}

}  // namespace
}  // namespace veltrano::trugo::grid
