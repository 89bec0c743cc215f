// The sow work list on the sample herd, worked by hand: a tap on the "Udf."
// box of the medicine list registers the course's treatment on the row's
// own sow (or tells why it cannot), and the station overlay keeps Escape
// when an input box closed before it opened.
#include <QAbstractButton>

#include <gmock/gmock.h>

#include "handheld/datastore/event_record.h"
#include "handheld/grid/GridCellCheck.h"
#include "handheld/registers/courses/treatment_course_record.h"
#include "handheld/resources/dialogs/generic_dialog_ids.h"
#include "handheld/registers/worklist/sow_work_list.h"
#include "handheld/registers/worklist/sow_work_list_commands.h"
#include "handheld/registers/worklist/sow_work_list_dialog.h"
#include "handheld/registers/worklist/work_list_screens.h"
#include "handheld/shell/handover.h"
#include "handheld/shell/input_box_dialog.h"
#include "handheld/user_paths/user_path_fixture.h"
#include "platform/ui/modal_test_support.h"

namespace veltrano::trugo {
namespace {

class SowWorkListPathsTest : public WorkListPathFixture {
 protected:
  // The work list on its list `kind`.
  std::unique_ptr<SowWorkListDialog> ShowList(WorkListKind kind) {
    auto screen = ShowNew<SowWorkListDialog>();
    for (const WorkListEntry& entry : screen->list().Menu()) {
      if (entry.kind == kind) screen->ChooseList(entry);
    }
    EXPECT_EQ(screen->list().current().kind, kind);
    return screen;
  }

  // The user taps the functions button; the menu's choice is carried out.
  static void TapFunctions(SowWorkListDialog& screen) {
    TapBarButton(screen, 2);
    QCoreApplication::processEvents();
  }

  // The user taps the box of grid row `row`, column "Udf.".
  static void TapDoneBox(SowWorkListDialog& screen, int row) {
    grid::CGridCtrl& grid = screen.list_grid();
    grid.EnsureVisible(row, kColDone);
    grid.repaint();  // the box is where it was drawn
    auto* box = dynamic_cast<grid::CGridCellCheck*>(grid.GetCell(row, kColDone));
    ASSERT_NE(box, nullptr);
    const grid::GridRect square = box->GetCheckBoxRect();
    QTest::mouseClick(&grid, Qt::LeftButton, {},
                      QPoint((square.left + square.right) / 2 + grid::kGridEdge,
                             (square.top + square.bottom) / 2 + grid::kGridEdge));
    QCoreApplication::processEvents();
  }

  TreatmentCourseRecord CourseAt(int64_t position) {
    const std::string bytes = FileBytes("Behand.dat").substr(static_cast<size_t>(12 + position * 20), 20);
    return TreatmentCourseRecord::FromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  EventRecord EventAt(int64_t position) {
    const std::string bytes = FileBytes("Haen.dat").substr(static_cast<size_t>(12 + position * 44), 44);
    return EventRecord::FromBytes(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  }
  int64_t EventCount() {
    const std::string haen = FileBytes("Haen.dat");
    return Int32At(haen, 0) + Int32At(haen, 4);
  }
};

TEST_F(SowWorkListPathsTest, TickingAMedicineRowRegistersTheTreatmentOnHerOwn) {
  auto screen = ShowList(WorkListKind::kMedicine);
  ASSERT_FALSE(screen->list().rows().empty()) << "the herd's courses fall due today";
  const WorkListRow row = screen->list().rows()[0];
  const SowRecord sow = files().sow_table().at(row.sow_index);
  const TreatmentCourseRecord course = CourseAt(row.event_position);
  ASSERT_EQ(course.animal(), sow.file_number());
  ASSERT_FALSE(course.done());
  const EventRecord opening = EventAt(course.start_event());
  const int64_t position = EventCount();

  TapDoneBox(*screen, 1);

  ASSERT_EQ(EventCount(), position + 1);
  const EventRecord given = EventAt(position);
  EXPECT_EQ(given.animal(), sow.file_number());
  EXPECT_EQ(given.kind_flags(), kEventMedicine);
  EXPECT_EQ(given.journal_number(), course.journal_number());
  EXPECT_EQ(given.day(), TodayDayNumber());
  EXPECT_EQ(given.amount(), opening.amount()) << "the opening treatment repeated";
  EXPECT_EQ(CourseAt(row.event_position).done_event(), position);
  EXPECT_TRUE(screen->list().rows()[0].checked());
  EXPECT_EQ(screen->list().done(), 1);
  EXPECT_EQ(host_.unexpected(), 0);
}

// A course whose opening treatment is not her own: the tap is refused with a
// message naming her, and no file changes.
TEST_F(SowWorkListPathsTest, ACourseOpenedByAnotherAnimalsOrAMissingTreatmentIsToldAndWritesNothing) {
  struct Case {
    const char* what;
    bool another_sow;  // else a position beyond the event file
    const char* told;
  };
  const Case cases[] = {{"another sow's treatment", true, "belongs to another animal"},
                        {"a treatment not in the file", false, "is missing"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto screen = ShowList(WorkListKind::kMedicine);
    ASSERT_FALSE(screen->list().rows().empty());
    const WorkListRow row = screen->list().rows()[0];
    const SowRecord sow = files().sow_table().at(row.sow_index);
    TreatmentCourseRecord course = CourseAt(row.event_position);
    int64_t pointed = EventCount() + 5;
    if (c.another_sow) {
      for (int64_t e = 0; e < EventCount(); ++e) {
        const EventRecord other = EventAt(e);
        if (other.kind_flags() == kEventMedicine && other.animal() != sow.file_number()) {
          pointed = e;
          break;
        }
      }
      ASSERT_LT(pointed, EventCount());
    }
    course.set_start_event(static_cast<int32_t>(pointed));
    ASSERT_TRUE(files().WriteRecord(DataFileId::kBehand, row.event_position, course.bytes()).ok());
    const std::string haen = FileBytes("Haen.dat"), behand = FileBytes("Behand.dat");
    host_.clear();
    host_.AnswerMessageBox(ui::IDOK);

    TapDoneBox(*screen, 1);

    ASSERT_EQ(host_.questions().size(), 1u);
    EXPECT_THAT(host_.questions()[0].text.toStdString(),
                ::testing::AllOf(::testing::HasSubstr(std::string(sow.number())), ::testing::HasSubstr(c.told)));
    EXPECT_EQ(FileBytes("Haen.dat"), haen);
    EXPECT_EQ(FileBytes("Behand.dat"), behand);
    EXPECT_FALSE(screen->list().rows()[0].checked());
    auto* box = dynamic_cast<grid::CGridCellCheck*>(screen->list_grid().GetCell(1, kColDone));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetCheck());
    EXPECT_EQ(screen->list().done(), 0);
    screen->close();
  }
}

// Udført ▸ Medicin, cancelled in its input box, then "Transp.": Escape
// leaves the overlay and nothing more, on a rule list and on a "Find" list
// of sows gathered by pen.
TEST_F(SowWorkListPathsTest, EscapeAfterACancelledInputBoxLeavesTheOverlayOnly) {
  WriteMatedSowRule("Foderkontrol", kRepeatDaily, 0, 200);
  for (const WorkListKind kind : {WorkListKind::kRule, WorkListKind::kFind}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto screen = ShowList(kind);
    if (kind == WorkListKind::kFind) {
      // "Hent sti" with the first sow's pen.
      const std::string pen(files().sow_table().at(0).current_pen());
      ui::testing::OnNextModal<InputBoxDialog>([&](InputBoxDialog& box) {
        box.Edit(generic_ids::kFirstEdit)->setFocus();
        QTest::keyClicks(box.Edit(generic_ids::kFirstEdit), QString::fromStdString(pen));
        QTest::mouseClick(box.Item<QAbstractButton>(ui::IDOK), Qt::LeftButton);
      });
      host_.AnswerMenu(work_list_commands::kLoadByPen);
      TapFunctions(*screen);
    }
    const size_t rows = screen->list().rows().size();
    ASSERT_GT(rows, 0u);

    ui::testing::OnNextModal<InputBoxDialog>([](InputBoxDialog& box) {
      QTest::mouseClick(box.Item<QAbstractButton>(ui::IDCANCEL), Qt::LeftButton);
    });
    host_.AnswerMenu(work_list_commands::kMedicine);
    TapFunctions(*screen);
    // The box closed: the window system makes the list active again.
    QApplication::setActiveWindow(screen.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    host_.AnswerMenu(work_list_commands::kTransponder);
    TapFunctions(*screen);
    ASSERT_TRUE(screen->overlay().is_open());

    Press(Qt::Key_Escape);
    EXPECT_FALSE(screen->overlay().is_open());
    EXPECT_TRUE(screen->overlay_grid().isHidden());
    EXPECT_FALSE(screen->ended());
    EXPECT_EQ(screen->list().rows().size(), rows) << "the gathered sows stay";
    EXPECT_EQ(host_.unexpected(), 0);
    screen->close();
    host_.clear();
  }
}

}  // namespace
}  // namespace veltrano::trugo
