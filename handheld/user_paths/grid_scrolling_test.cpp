// Lists wider or longer than their window scroll: the grid shows its scroll
// bars, a tap on a bar or a drag of its thumb brings the hidden columns in,
// and the arrow keys reach the last column of every list whose columns can
// exceed its window. The gilt medicine list's "Udf." box is ticked by a tap
// and by a key after scrolling, and the course is read back from
// "PBehand.dat". The synchronisation list shows a long device name whole.
#include <QScrollBar>
#include <algorithm>
#include <QStyle>
#include <QStyleOptionSlider>
#include <functional>
#include <utility>

#include "handheld/devices/sync/sync_dialog.h"
#include "handheld/feeding/ui/dm5020_pen_dialog.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/batches/order_record.h"
#include "handheld/registers/batches/orders_dialog.h"
#include "handheld/registers/batches/test_batch_dialog.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/registers/youngstock/young_stock_record.h"
#include "handheld/resources/texts/language.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "testing/support/screenshot.h"

namespace veltrano::trugo {
namespace {

namespace gwc = gilt_work_columns;

constexpr int kDanish = 0, kGerman = 5, kRussian = 13;

QScrollBar* BarOf(grid::CGridCtrl& grid, Qt::Orientation orientation) {
  for (QScrollBar* bar : grid.findChildren<QScrollBar*>()) {
    if (bar->orientation() == orientation) return bar;
  }
  return nullptr;
}

bool BarShown(grid::CGridCtrl& grid, Qt::Orientation orientation) {
  QScrollBar* bar = BarOf(grid, orientation);
  return bar != nullptr && bar->isVisibleTo(&grid);
}

// The window's width and height inside the grid's edge, before any bar.
int WindowWidth(const grid::CGridCtrl& grid) { return grid.width() - 2 * grid::kGridEdge; }
int WindowHeight(const grid::CGridCtrl& grid) { return grid.height() - 2 * grid::kGridEdge; }

// Where a part of a scroll bar lies, in the bar's own coordinates.
QPoint PartOfBar(QScrollBar& bar, QStyle::SubControl part) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = bar.orientation();
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  option.upsideDown = bar.invertedAppearance();
  if (bar.orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar).center();
}

// The cell shows whole inside the grid's window, clear of its bars. Its
// rectangle is inclusive and its last pixel column and row are its grid
// lines, which may fall on the window's edge.
bool WhollyInView(grid::CGridCtrl& grid, int row, int col) {
  grid::GridRect cell;
  if (!grid.GetCellBounds(row, col, &cell)) return false;
  const grid::GridRect client = grid.GetClientRect();
  return cell.left >= 0 && cell.top >= 0 && cell.right <= client.right && cell.bottom <= client.bottom;
}

// The last column that is not hidden.
int LastShownColumn(const grid::CGridCtrl& grid) {
  for (int c = grid.GetColumnCount() - 1; c >= grid.GetFixedColumnCount(); --c) {
    if (grid.GetColumnWidth(c) > 0) return c;
  }
  return -1;
}

// The state of the check box of (row, col), -1 without one. The screen fills
// a row again after each tick, with new cells, so it is looked up each time.
int CheckOf(grid::CGridCtrl& grid, int row, int col) {
  auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(row, col));
  return box != nullptr ? box->GetCheck() : -1;
}

// Posted work (the tap's command, repaints) is done before the next step.
void Settle() { QCoreApplication::processEvents(); }

class GridScrollingTest : public UserPathFixture {
 protected:
  void ChooseHerd(sampleherd::SampleHerdOptions& options) override { options.gilt_stations = true; }

  // The course record at `position` of "PBehand.dat", as bytes.
  std::string CourseAt(int64_t position) {
    return FileBytes("PBehand.dat").substr(static_cast<std::size_t>(12 + position * kTreatmentCourseRecordSize),
                                           kTreatmentCourseRecordSize);
  }
  int64_t CourseOfRow(GiltWorkListDialog& list, int grid_row) {
    const int key = list.list_grid().GetCellData(grid_row, gwc::kDyrId);
    return list.model().rows()[static_cast<std::size_t>(list.model().RowOfKey(key))].course;
  }
  int32_t DoneEventOf(int64_t course) { return Int32At(CourseAt(course), course_layout::kDoneEvent); }

  // The medicine event a ticked course points at, in "PHaen.dat": a kind-7
  // event of today for the course's gilt.
  void ExpectMedicineEventOfToday(int64_t course) {
    const int32_t done = DoneEventOf(course);
    ASSERT_GT(done, 0);
    const std::string event = FileBytes("PHaen.dat").substr(static_cast<std::size_t>(12 + done * 44), 44);
    EXPECT_EQ(Int16At(event, event_layout::kAnimal), Int16At(CourseAt(course), course_layout::kAnimal));
    EXPECT_EQ(event.at(event_layout::kKindFlags) & 0x0F, kEventMedicine);
    EXPECT_EQ(Int16At(event, event_layout::kDay), TodayDayNumber());
  }

  // Taps the middle of the check box of (row, col), which is in view.
  static void TapCheckBox(grid::CGridCtrl& grid, int row, int col) {
    auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(row, col));
    ASSERT_NE(box, nullptr);
    grid::GridRect cell;
    ASSERT_TRUE(grid.GetCellBounds(row, col, &cell));
    const grid::GridRect drawn = box->GetCheckBoxRect();
    ASSERT_GE(drawn.left, cell.left);  // drawn where the cell now is
    ASSERT_LE(drawn.right, cell.right + 1);
    const QPoint at(grid.ClientOrigin() + QPoint((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at);
    Settle();
  }
};

// The medicine list's columns are wider than its window: the horizontal bar
// shows, taps on its right arrow bring "Udf." in, and a tap on the box ticks
// the course, which "PBehand.dat" then carries with today's medicine event.
TEST_F(GridScrollingTest, GiltMedicineDoneBoxIsTickedByATapAfterScrollingTheBar) {
  for (int language : {kDanish, kGerman, kRussian}) {
    SCOPED_TRACE(std::string(LanguageCode(language)));
    UseLanguage(language);
    auto list = GiltMedicineList();
    grid::CGridCtrl& grid = list->list_grid();
    ASSERT_GT(grid.GetTotalWidth(), WindowWidth(grid));
    ASSERT_TRUE(BarShown(grid, Qt::Horizontal));
    ASSERT_FALSE(WhollyInView(grid, 1, gwc::kDone));
    testsupport::SaveScreenshot(*list, "gilt_medicine_list_scroll_bar_" + std::string(LanguageCode(language)) + ".png");

    QScrollBar* bar = BarOf(grid, Qt::Horizontal);
    for (int tap = 0; tap < 12 && !WhollyInView(grid, 1, gwc::kDone); ++tap) {
      QTest::mouseClick(bar, Qt::LeftButton, {}, PartOfBar(*bar, QStyle::SC_ScrollBarAddLine));
      Settle();
    }
    ASSERT_TRUE(WhollyInView(grid, 1, gwc::kDone));
    EXPECT_EQ(bar->value(), grid.GetScrollPosition(grid::kHorzBar));
    testsupport::SaveScreenshot(*list, "gilt_medicine_list_done_" + std::string(LanguageCode(language)) + ".png");

    const int64_t course = CourseOfRow(*list, 1);
    ASSERT_EQ(DoneEventOf(course), 0);
    TapCheckBox(grid, 1, gwc::kDone);
    EXPECT_EQ(CheckOf(grid, 1, gwc::kDone), 1);
    ExpectMedicineEventOfToday(course);
    // A second tap unticks it: the course is open again for the next language.
    TapCheckBox(grid, 1, gwc::kDone);
    EXPECT_EQ(CheckOf(grid, 1, gwc::kDone), 0);
    EXPECT_EQ(DoneEventOf(course), 0);
    EXPECT_EQ(host_.unexpected(), 0);
    list->EndDialog(ui::IDOK);
  }
}

// Dragging the thumb to the bar's end shows the last columns, "Udf." among them.
TEST_F(GridScrollingTest, DraggingTheThumbShowsTheLastColumns) {
  UseLanguage(kDanish);
  auto list = GiltMedicineList();
  grid::CGridCtrl& grid = list->list_grid();
  QScrollBar* bar = BarOf(grid, Qt::Horizontal);
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisibleTo(&grid));
  const QPoint thumb = PartOfBar(*bar, QStyle::SC_ScrollBarSlider);
  QTest::mousePress(bar, Qt::LeftButton, {}, thumb);
  QTest::mouseMove(bar, thumb + QPoint(bar->width() / 2, 0));
  QTest::mouseMove(bar, QPoint(bar->width() - 1, thumb.y()));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() - 1, thumb.y()));
  Settle();
  EXPECT_GT(grid.GetScrollPosition(grid::kHorzBar), 0);
  EXPECT_TRUE(WhollyInView(grid, 1, gwc::kDone));
  EXPECT_TRUE(WhollyInView(grid, 1, LastShownColumn(grid)));
  EXPECT_GT(grid.GetTopLeftNonFixedCell().col, gwc::kDyrId);
}

// By keys: Right from the id column walks to "Udf.", scrolling as it goes,
// and '1' ticks the course.
TEST_F(GridScrollingTest, GiltMedicineDoneBoxIsReachedAndTickedByKeys) {
  for (int language : {kDanish, kGerman}) {
    SCOPED_TRACE(std::string(LanguageCode(language)));
    UseLanguage(language);
    auto list = GiltMedicineList();
    grid::CGridCtrl& grid = list->list_grid();
    const int row = grid.GetRowCount() - 1;
    grid.setFocus();
    grid.SetFocusCell(row, gwc::kDyrId);
    for (int step = 0; step < 8 && grid.GetFocusCell().col < gwc::kDone; ++step) Press(Qt::Key_Right);
    ASSERT_EQ(grid.GetFocusCell(), grid::CellId(row, gwc::kDone));
    EXPECT_TRUE(WhollyInView(grid, row, gwc::kDone));
    EXPECT_GT(grid.GetScrollPosition(grid::kHorzBar), 0);
    EXPECT_EQ(BarOf(grid, Qt::Horizontal)->value(), grid.GetScrollPosition(grid::kHorzBar));

    const int64_t course = CourseOfRow(*list, row);
    ASSERT_EQ(DoneEventOf(course), 0);
    Type("1");
    EXPECT_EQ(CheckOf(grid, row, gwc::kDone), 1);
    ExpectMedicineEventOfToday(course);
    // On to the person at the end of the row, and back to untick with '0'.
    for (int step = 0; step < 4; ++step) Press(Qt::Key_Right);
    EXPECT_EQ(grid.GetFocusCell().col, gwc::kPerson);
    EXPECT_TRUE(WhollyInView(grid, row, gwc::kPerson));
    for (int step = 0; step < 4 && grid.GetFocusCell().col > gwc::kDone; ++step) Press(Qt::Key_Left);
    ASSERT_EQ(grid.GetFocusCell().col, gwc::kDone);
    EXPECT_TRUE(WhollyInView(grid, row, gwc::kDone));
    Type("0");
    EXPECT_EQ(CheckOf(grid, row, gwc::kDone), 0);
    EXPECT_EQ(DoneEventOf(course), 0);
    list->EndDialog(ui::IDOK);
  }
}

// One grid of an open screen.
struct ListGrid {
  std::string name;
  std::function<std::pair<std::unique_ptr<ui::Dialog>, grid::CGridCtrl*>()> open;
  bool may_be_empty = false;  // a list filled only by typing or scanning
};

class ListGridsTest : public GridScrollingTest {
 protected:
  void SetUp() override {
    GridScrollingTest::SetUp();
    WriteMatedSowRule("Foderkontrol", kRepeatDaily, 0, 200);
  }

  // The screen, taken over, with its grid `which`.
  template <class Screen, class Owner>
  static std::pair<std::unique_ptr<ui::Dialog>, grid::CGridCtrl*> Pair(std::unique_ptr<Screen> screen,
                                                                      grid::CGridCtrl& (Owner::*which)()) {
    grid::CGridCtrl* shown = &((*screen).*which)();
    return {std::move(screen), shown};
  }

  // Every list grid whose columns can exceed its window, opened on the herd.
  std::vector<ListGrid> Grids() {
    std::vector<ListGrid> grids;
    const size_t sow_lists = SowWorkListDialog(files()).list().Menu().size();
    for (size_t k = 0; k < sow_lists; ++k) {
      grids.push_back({"sow work list " + std::to_string(k), [this, k] {
                         auto list = ShowNew<SowWorkListDialog>();
                         list->ChooseList(list->list().Menu()[k]);
                         if (list->list().rows().empty()) list->ChooseShift(1);
                         return Pair(std::move(list), &SowWorkListDialog::list_grid);
                       },
                       true});
    }
    grids.push_back({"gilt work list, gathered", [this] {
                       auto list = ShowGiltWorkList(true);
                       return Pair(std::move(list), &GiltWorkListDialog::list_grid);
                     }});
    grids.push_back({"gilt work list, medicine", [this] {
                       auto list = GiltMedicineList();
                       return Pair(std::move(list), &GiltWorkListDialog::list_grid);
                     }});
    for (const GiltView view : {GiltView::kSupplementary, GiltView::kMedicine, GiltView::kVisits}) {
      grids.push_back({"gilt card view " + std::to_string(static_cast<int>(view)), [this, view] {
                         auto card = ShowGiltCard(0);
                         card->ChooseView(view);
                         return Pair(std::move(card), &GiltCardDialog::list_grid);
                       }});
    }
    for (int kind = kYoungNone; kind <= kYoungSlaughtered; ++kind) {
      grids.push_back({"young stock kind " + std::to_string(kind), [this, kind] {
                         auto young = ShowNew<YoungStockDialog>();
                         young->ChooseKind(kind);
                         return Pair(std::move(young), &YoungStockDialog::grid);
                       }});
    }
    grids.push_back({"young stock treatments", [this] {
                       auto treatments = ShowNew<YoungStockTreatmentDialog>();
                       for (int shift = -1; shift <= 1 && treatments->grid().GetRowCount() < 2; ++shift) {
                         treatments->ChooseShift(shift);
                       }
                       return Pair(std::move(treatments), &YoungStockTreatmentDialog::grid);
                     }});
    grids.push_back({"orders", [this] {
                       auto orders = ShowNew<OrdersDialog>();
                       return Pair(std::move(orders), &OrdersDialog::grid);
                     }});
    grids.push_back({"order animals", [this] {
                       auto animals = std::make_unique<OrderAnimalsDialog>(files());
                       animals->SetOrder(0, *OrderFile(files()).Read(0));
                       Show(*animals);
                       return Pair(std::move(animals), &OrderAnimalsDialog::grid);
                     }});
    grids.push_back({"test batches", [this] {
                       auto batches = ShowNew<TestBatchDialog>();
                       return Pair(std::move(batches), &TestBatchDialog::batch_grid);
                     }});
    for (int view = 0; view < 4; ++view) {
      grids.push_back({"DM5020 pens view " + std::to_string(view), [this, view] {
                         PenScreenMode = view;
                         auto pens = std::make_unique<DM5020PenDialog>(files());
                         PenScreenMode = 0;
                         pens->SetNames("DM5020", "Stald 1");
                         Show(*pens);
                         return Pair(std::move(pens), &PenScreenDialog::list_grid);
                       },
                       view == 2});  // the sample barn has no MAN pen
    }
    grids.push_back({"DM5020 pen detail", [this] {
                       auto pens = std::make_unique<DM5020PenDialog>(files());
                       pens->SetNames("DM5020", "Stald 1");
                       Show(*pens);
                       pens->OnListActivate(2, 3);
                       Settle();
                       return Pair(std::move(pens), &PenScreenDialog::detail_grid);
                     }});
    for (int page = kPageMating; page < kPageCount; ++page) {
      grids.push_back({"sow card page " + std::to_string(page), [this, page] {
                         CardSowIndex = SowWithAFarrowing();
                         CardOpenMode = -page;
                         auto card = ShowNew<SowCardDialog>();
                         return Pair(std::move(card), &SowCardDialog::event_grid);
                       }});
    }
    return grids;
  }
};

// Each list: the bars show when its columns or rows exceed the window, and
// Right from the first scrollable column of its last row reaches its last
// column, which then shows whole.
TEST_F(ListGridsTest, EveryListShowsItsBarsAndItsLastColumnIsReachedByKeys) {
  int walked = 0;
  for (int language : {kDanish, kGerman}) {
    UseLanguage(language);
    for (const ListGrid& entry : Grids()) {
      SCOPED_TRACE(entry.name + " " + std::string(LanguageCode(language)));
      auto [screen, found] = entry.open();
      grid::CGridCtrl& grid = *found;
      Settle();
      ASSERT_TRUE(grid.isVisible());
      const int fixed_rows = grid.GetFixedRowCount();
      if (grid.GetRowCount() <= fixed_rows) {
        EXPECT_TRUE(entry.may_be_empty) << "no rows to walk";
        continue;
      }
      ++walked;
      if (grid.GetTotalWidth() > WindowWidth(grid)) {
        EXPECT_TRUE(BarShown(grid, Qt::Horizontal));
      }
      if (grid.GetTotalHeight() > WindowHeight(grid)) {
        EXPECT_TRUE(BarShown(grid, Qt::Vertical));
      }
      if (grid.GetTotalWidth() <= WindowWidth(grid) - grid::kScrollBarWidth &&
          grid.GetTotalHeight() <= WindowHeight(grid) - grid::kScrollBarHeight) {
        EXPECT_FALSE(BarShown(grid, Qt::Horizontal));
        EXPECT_FALSE(BarShown(grid, Qt::Vertical));
      }
      const int last = LastShownColumn(grid);
      int first = grid.GetFixedColumnCount();
      while (first < last && grid.GetColumnWidth(first) == 0) ++first;
      const int row = grid.GetRowCount() - 1;
      grid.setFocus();
      grid.SetFocusCell(row, first);
      grid.EnsureVisible(row, first);
      for (int step = 0; step < grid.GetColumnCount() && grid.GetFocusCell().col < last; ++step) {
        Press(Qt::Key_Right);
      }
      EXPECT_EQ(grid.GetFocusCell(), grid::CellId(row, last));
      grid::GridRect cell;
      grid.GetCellBounds(row, last, &cell);
      EXPECT_TRUE(WhollyInView(grid, row, last))
          << "column " << last << " at " << cell.left << ".." << cell.right << ", window to "
          << grid.GetClientRect().right << ", columns " << grid.GetTotalWidth() << " wide";
      if (grid.m_bEditInProgress) Press(Qt::Key_Escape);
    }
  }
  EXPECT_GE(walked, 2 * 24);
}

}  // namespace
}  // namespace veltrano::trugo
