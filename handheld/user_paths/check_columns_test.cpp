// Every screen with a column of check boxes, worked by hand: a tap on the
// drawn box ticks and unticks it whether its cell has the focus or not, and
// keys typed into the column change nothing but the tick ('0' and '1'). What
// each tick stands for is read back from the screen's data files.
#include <QTest>
#include <functional>
#include <span>
#include <utility>

#include "handheld/datastore/batch_record.h"
#include "handheld/datastore/hold_file.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/grid/GridCtrl.h"
#include "handheld/registers/batches/order_record.h"
#include "handheld/registers/batches/orders_dialog.h"
#include "handheld/registers/batches/test_batch_dialog.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "handheld/registers/gilts/gilt_record.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "handheld/registers/youngstock/young_stock_courses.h"
#include "handheld/registers/youngstock/young_stock_dialog.h"
#include "handheld/sowcard/card_opening.h"
#include "handheld/sowcard/sow_card_dialog.h"
#include "handheld/shell/language_choice.h"
#include "handheld/shell/language_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/modal_test_support.h"

namespace veltrano::trugo {
namespace {

namespace gwc = gilt_work_columns;
namespace tc = treatment_columns;

void SettleTaps() { QCoreApplication::processEvents(); }

// A screen open on its check column's cell (row, col) of `grid`.
struct OpenColumn {
  std::unique_ptr<ui::Dialog> screen;
  grid::CGridCtrl* grid = nullptr;
  int row = -1;
  int col = -1;
};

struct CheckColumn {
  std::string name;
  std::function<OpenColumn()> open;
  // The tick as the files hold it (the screen's state for the language).
  std::function<bool()> stored;
  std::vector<std::string> files;  // what the screen writes
  bool one_always_ticked = false;   // a ticked box stays ticked
};

class CheckColumnsTest : public WorkListPathFixture {
 protected:
  void ChooseHerd(sampleherd::SampleHerdOptions& options) override { options.gilt_stations = true; }

  // The screen fills a row again after a tick, with new cells.
  static grid::CGridCellCheck* Box(const OpenColumn& c) {
    return dynamic_cast<grid::CGridCellCheck*>(c.grid->GetCell(c.row, c.col));
  }
  static int Ticked(const OpenColumn& c) {
    grid::CGridCellCheck* box = Box(c);
    return box != nullptr ? box->GetCheck() : -1;
  }

  // The user taps the middle of the box as the grid draws it.
  static void TapBox(const OpenColumn& c) {
    grid::CGridCtrl& grid = *c.grid;
    grid.EnsureVisible(c.row, c.col);
    grid.repaint();  // the box is where it was drawn
    grid::CGridCellCheck* box = Box(c);
    ASSERT_NE(box, nullptr);
    grid::GridRect cell;
    ASSERT_TRUE(grid.GetCellBounds(c.row, c.col, &cell));
    const grid::GridRect drawn = box->GetCheckBoxRect();
    ASSERT_GE(drawn.left, cell.left);
    ASSERT_LE(drawn.right, cell.right + 1);
    const QPoint middle((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.ClientOrigin() + middle);
    SettleTaps();
  }

  std::vector<std::string> Snapshot(const CheckColumn& column) {
    std::vector<std::string> bytes;
    for (const std::string& name : column.files) bytes.push_back(FileBytes(name));
    return bytes;
  }

  bool CourseDone(std::string_view file, int64_t position) {
    const std::string bytes = FileBytes(file);
    const auto at = static_cast<std::size_t>(12 + position * kTreatmentCourseRecordSize);
    if (bytes.size() < at + kTreatmentCourseRecordSize) return false;
    return TreatmentCourseRecord::FromBytes(
               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()) + at,
                                        kTreatmentCourseRecordSize))
        .done();
  }

  // Every screen with a check column, opened on the herd at a row the user may tick.
  std::vector<CheckColumn> Columns() {
    std::vector<CheckColumn> columns;
    // The sow work list's medicine list: a tick registers the course's
    // treatment in "Haen.dat" and marks the course in "Behand.dat".
    auto sow_position = std::make_shared<int64_t>(-1);
    columns.push_back({"sow work list, medicine",
                       [this, sow_position] {
                         auto list = ShowNew<SowWorkListDialog>();
                         for (const WorkListEntry& entry : list->list().Menu()) {
                           if (entry.kind == WorkListKind::kMedicine) list->ChooseList(entry);
                         }
                         EXPECT_FALSE(list->list().rows().empty()) << "the herd's courses fall due today";
                         *sow_position = list->list().rows().empty() ? -1 : list->list().rows()[0].event_position;
                         grid::CGridCtrl* grid = &list->list_grid();
                         return OpenColumn{std::move(list), grid, 1, kColDone};
                       },
                       [this, sow_position] { return CourseDone("Behand.dat", *sow_position); },
                       {"Haen.dat", "Behand.dat"}});
    // The gilt work list's medicine list, as the user picks it: it opens
    // with the focus on "Udf.".
    auto gilt_course = std::make_shared<int64_t>(-1);
    columns.push_back({"gilt work list, medicine",
                       [this, gilt_course] {
                         auto list = GiltMedicineList();
                         EXPECT_EQ(list->list_grid().GetFocusCell(), grid::CellId(1, gwc::kDone));
                         const int key = list->list_grid().GetCellData(1, gwc::kDyrId);
                         *gilt_course = list->model().rows()[static_cast<std::size_t>(list->model().RowOfKey(key))].course;
                         grid::CGridCtrl* grid = &list->list_grid();
                         return OpenColumn{std::move(list), grid, 1, gwc::kDone};
                       },
                       [this, gilt_course] { return CourseDone("PBehand.dat", *gilt_course); },
                       {"PHaen.dat", "PBehand.dat"}});
    // Young stock treatments: a tick registers the treatment in "Ungdyr.dat"
    // and marks the course in "UBehand.dat".
    auto young_course = std::make_shared<int64_t>(-1);
    columns.push_back({"young stock treatments",
                       [this, young_course] {
                         auto treatments = ShowNew<YoungStockTreatmentDialog>();
                         int row = -1;
                         for (int shift = -1; shift <= 1 && row < 0; ++shift) {
                           treatments->ChooseShift(shift);
                           const auto& rows = treatments->model().rows();
                           for (std::size_t i = 0; i < rows.size() && row < 0; ++i) {
                             if (!rows[i].done_locked) row = static_cast<int>(i);
                           }
                         }
                         EXPECT_GE(row, 0) << "no treatment due around today";
                         *young_course = row < 0 ? -1 : treatments->model().rows()[static_cast<std::size_t>(row)].course;
                         grid::CGridCtrl* grid = &treatments->grid();
                         return OpenColumn{std::move(treatments), grid, row + 1, tc::kDone};
                       },
                       [this, young_course] {
                         const Result<YoungStockCourseRecord> course = YoungStockCourses(files()).Read(*young_course);
                         return course.ok() && course->done();
                       },
                       {"Ungdyr.dat", "UBehand.dat"}});
    // The animals of an order: a tick chooses the gilt for the order (or
    // delivers it) in "Polte.dat".
    auto order_gilt = std::make_shared<int>(-1);
    auto order_chooses = std::make_shared<bool>(false);
    columns.push_back({"order animals",
                       [this, order_gilt, order_chooses] {
                         auto animals = std::make_unique<OrderAnimalsDialog>(files());
                         animals->SetOrder(0, *OrderFile(files()).Read(0));
                         Show(*animals);
                         int row = -1;
                         const auto& rows = animals->model().rows();
                         for (std::size_t i = 0; i < rows.size() && row < 0; ++i) {
                           if (rows[i].gilt >= 0) row = static_cast<int>(i);
                         }
                         EXPECT_GE(row, 0) << "the order lists no gilt";
                         *order_gilt = row < 0 ? -1 : rows[static_cast<std::size_t>(row)].gilt;
                         *order_chooses = animals->model().may_choose();
                         grid::CGridCtrl* grid = &animals->grid();
                         return OpenColumn{std::move(animals), grid, row + 1, 0};
                       },
                       [this, order_gilt, order_chooses] {
                         const Result<GiltRecord> gilt = GiltFile(files()).Read(*order_gilt);
                         if (!gilt.ok()) return false;
                         return *order_chooses ? gilt->order() == 0 : gilt->status() == kGiltDelivered;
                       },
                       {"Polte.dat"}});
    // Test batches: the box closes the batch in "Hold.dat".
    auto batch_record = std::make_shared<int64_t>(-1);
    columns.push_back({"test batches",
                       [this, batch_record] {
                         auto batches = ShowNew<TestBatchDialog>();
                         EXPECT_FALSE(batches->model().rows().empty());
                         *batch_record = batches->model().rows().empty() ? -1 : batches->model().rows()[0].record;
                         grid::CGridCtrl* grid = &batches->batch_grid();
                         return OpenColumn{std::move(batches), grid, 1, 4};
                       },
                       [this, batch_record] {
                         const Result<BatchRecord> batch = HoldFile(files()).Read(*batch_record);
                         return batch.ok() && batch->state() == kBatchClosed;
                       },
                       {"Hold.dat"}});
    // The sow card's mating page: the pregnancy box of a mating is a flag of
    // its event in "Haen.dat".
    auto card_sow = std::make_shared<int>(-1);
    auto card_item = std::make_shared<int>(-1);
    columns.push_back({"sow card, mating page",
                       [this, card_sow, card_item] {
                         *card_sow = SowWithAFarrowing();
                         CardSowIndex = *card_sow;
                         CardOpenMode = -kPageMating;
                         auto card = ShowNew<SowCardDialog>();
                         grid::CGridCtrl& grid = card->event_grid();
                         OpenColumn found{nullptr, &grid, -1, -1};
                         for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount() && found.row < 0; ++r) {
                           for (int c = grid.GetFixedColumnCount(); c < grid.GetColumnCount() && found.row < 0; ++c) {
                             if (dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(r, c)) == nullptr ||
                                 grid.GetCellBackColour(r, c) == grid::kLockedBackColour || grid.GetCellData(r, c) < 0) {
                               continue;
                             }
                             found.row = r;
                             found.col = c;
                           }
                         }
                         EXPECT_GE(found.row, 0) << "no mating with a pregnancy box";
                         *card_item = found.row < 0 ? -1 : grid.GetCellData(found.row, found.col);
                         found.screen = std::move(card);
                         return found;
                       },
                       [this, card_sow, card_item] {
                         SowCardModel model(files());
                         model.set_sow_index(*card_sow);
                         if (!model.LoadEvents(true).ok()) return false;
                         const auto& rows = model.lists().main.rows;
                         return *card_item >= 0 && *card_item < static_cast<int>(rows.size()) &&
                                rows[static_cast<std::size_t>(*card_item)].has_flag(kEventKindFlag);
                       },
                       {"Haen.dat"}});
    // The language screen: a tick chooses the language; one is always ticked.
    const int language = LanguageIndex == 1 ? 5 : 1;
    columns.push_back({"language",
                       [this, language] {
                         auto screen = ShowNew<LanguageDialog>();
                         const LanguageCell cell = *CheckCellOf(language);
                         grid::CGridCtrl* grid = &screen->language_grid();
                         return OpenColumn{std::move(screen), grid, cell.row, cell.column};
                       },
                       [language] { return LanguageIndex == language; },
                       {},
                       true});
    return columns;
  }

  // The tick after a change of `before`.
  static int Flipped(const CheckColumn& column, int before) {
    return column.one_always_ticked && before == 1 ? 1 : 1 - before;
  }

  // The box and the files agree on `ticked`, and nothing became text.
  void ExpectTicked(const CheckColumn& column, const OpenColumn& c, int ticked, const std::string& label) {
    EXPECT_EQ(Ticked(c), ticked);
    EXPECT_EQ(column.stored(), ticked == 1);
    EXPECT_FALSE(c.grid->m_bEditInProgress);
    EXPECT_EQ(c.grid->GetCellText(c.row, c.col), label);
  }
};

TEST_F(CheckColumnsTest, ATapOnTheBoxTicksAndUnticksFocusedOrNotAndTypedTextChangesNothing) {
  for (const CheckColumn& column : Columns()) {
    SCOPED_TRACE(column.name);
    OpenColumn c = column.open();
    ASSERT_NE(c.grid, nullptr);
    ASSERT_GE(c.row, c.grid->GetFixedRowCount());
    grid::CGridCtrl& grid = *c.grid;
    const std::string label = grid.GetCellText(c.row, c.col);
    int ticked = Ticked(c);
    ASSERT_NE(ticked, -1) << "no check box there";
    ASSERT_EQ(column.stored(), ticked == 1);

    // On the focus cell: a tap changes the tick, a second tap changes it back.
    grid.setFocus();
    for (int tap = 0; tap < 2; ++tap) {
      SCOPED_TRACE("focused, tap " + std::to_string(tap + 1));
      grid.SetFocusCell(c.row, c.col);
      ASSERT_EQ(grid.GetFocusCell(), grid::CellId(c.row, c.col));
      TapBox(c);
      ticked = Flipped(column, ticked);
      ExpectTicked(column, c, ticked, label);
    }
    // With the focus on another cell of the row.
    {
      SCOPED_TRACE("unfocused");
      const int other = c.col == grid.GetFixedColumnCount() ? c.col + 1 : grid.GetFixedColumnCount();
      grid.SetFocusCell(c.row, other);
      ASSERT_NE(grid.GetFocusCell(), grid::CellId(c.row, c.col));
      TapBox(c);
      ticked = Flipped(column, ticked);
      ExpectTicked(column, c, ticked, label);
    }
    // Typed into the column: letters, other digits and the digit of the tick
    // it has change no file; the other digit changes the tick. (A screen that
    // shows its page again after a tick may have moved the focus.)
    grid.SetFocusCell(c.row, c.col);
    const std::string same = ticked == 1 ? "1" : "0";
    const std::vector<std::string> before = Snapshot(column);
    {
      SCOPED_TRACE("typed " + std::string("5x ") + same);
      Type("5x " + same);
      ExpectTicked(column, c, ticked, label);
      const std::vector<std::string> after = Snapshot(column);
      for (std::size_t k = 0; k < column.files.size(); ++k) {
        EXPECT_TRUE(after[k] == before[k]) << column.files[k] << " changed";
      }
    }
    const std::string other = ticked == 1 ? "0" : "1";
    {
      SCOPED_TRACE("typed " + other);
      Type(other);
      ticked = Flipped(column, ticked);
      ExpectTicked(column, c, ticked, label);
    }
    EXPECT_EQ(host_.unexpected(), 0);
    host_.clear();
    c.screen->EndDialog(ui::IDOK);
    SettleTaps();
  }
}

// The gilt medicine list opens with the focus on "Udf.": '0' and Enter there
// leave no text in the column and change no file (Enter opens the gilt's
// card), nor do '1' and Enter on the box once it is ticked.
TEST_F(CheckColumnsTest, DigitAndEnterOnTheFocusedGiltMedicineBoxLeaveNoTextAndMarkNothing) {
  auto list = GiltMedicineList();
  grid::CGridCtrl& grid = list->list_grid();
  const OpenColumn c{nullptr, &grid, 1, gwc::kDone};
  ASSERT_EQ(grid.GetFocusCell(), grid::CellId(c.row, c.col));
  const int key = grid.GetCellData(c.row, gwc::kDyrId);
  const int64_t course = list->model().rows()[static_cast<std::size_t>(list->model().RowOfKey(key))].course;
  const CheckColumn files{"gilt medicine", {}, [&] { return CourseDone("PBehand.dat", course); }, {"PHaen.dat", "PBehand.dat"}};
  grid.setFocus();
  for (const char* digit : {"0", "1"}) {
    SCOPED_TRACE(std::string(digit) + " and Enter");
    const int ticked = Ticked(c);
    ASSERT_EQ(ticked, digit[0] == '1' ? 1 : 0);
    const std::vector<std::string> before = Snapshot(files);
    int cards = 0;
    ui::testing::OnNextModal<GiltCardDialog>([](GiltCardDialog&) {}, &cards);
    Type(digit);
    Press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return cards == 1; }, 10000));
    SettleTaps();
    // Back on the list once the card has closed.
    QApplication::setActiveWindow(list.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.get()));
    grid.setFocus();
    ExpectTicked(files, c, ticked, "");
    const std::vector<std::string> after = Snapshot(files);
    for (std::size_t k = 0; k < after.size(); ++k) EXPECT_TRUE(after[k] == before[k]) << files.files[k] << " changed";
    if (ticked == 0) {
      grid.SetFocusCell(c.row, c.col);
      TapBox(c);
      ExpectTicked(files, c, 1, "");
    }
  }
  EXPECT_EQ(host_.unexpected(), 0);
}

}  // namespace
}  // namespace veltrano::trugo
