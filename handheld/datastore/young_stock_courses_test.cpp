/*
 * Tests of the young-stock courses on files built by RegisterFilesTest: starting a course,
 * checking a due step against its days and undoing it, and removing records the file came with.
 * They rely on the fixture's journal steps, 0;21 for entry 1003 and 0;3;7 for entry 1001.
 */
#include "handheld/datastore/young_stock_courses.h"

#include <gtest/gtest.h>

#include "handheld/datastore/register_files_fixture.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

class YoungStockCoursesTest : public RegisterFilesTest {
 protected:
  // A 44-byte Ungdyr.dat record; the courses read only its day, in the first two bytes.
  static Bytes Registration(int day) {
    Bytes b(44, 0);
    b[0] = static_cast<uint8_t>(day & 0xFF);
    b[1] = static_cast<uint8_t>((day >> 8) & 0xFF);
    b[2] = 4;
    return b;
  }
};

TEST_F(YoungStockCoursesTest, FirstTreatmentStartsACourseWithItsNextStep) {
  RegisterFiles files;
  files.young_stock = {Registration(9000)};
  files.courses = std::vector<Bytes>{};
  DataFileSet& set = Open(files);
  YoungStockCourses courses(set);
  TreatmentChanged = false;
  // 9000 + 21 - 0 gives the stored second step, due on 9021; the first step itself is not stored,
  // so the file holds one record.
  ASSERT_TRUE(RegisterYoungStockTreatment(courses, prompts_, "Stald 3", 9000, 1003, 0));
  EXPECT_TRUE(TreatmentChanged);
  ASSERT_EQ(courses.count(), 1);
  const YoungStockCourseRecord next = *courses.Read(0);
  EXPECT_EQ(next.text(), "Stald 3");
  EXPECT_EQ(next.step(), 2);
  EXPECT_EQ(next.due_day(), 9021);
  EXPECT_EQ(next.started_by(), 0);
  EXPECT_EQ(next.done_by(), -1);
  EXPECT_TRUE(prompts_.shown.empty());

  // Without course steps nothing is recorded.
  ASSERT_TRUE(RegisterYoungStockTreatment(courses, prompts_, "Stald 3", 9000, 1002, 0));
  // Entry 1002 has no steps and the existing record belongs to 1003, so a new course starts but
  // nothing is appended.
  EXPECT_EQ(courses.count(), 1);
}

TEST_F(YoungStockCoursesTest, DueStepIsCheckedAgainstItsDayAndUndoneAgain) {
  RegisterFiles files;
  files.young_stock = {Registration(9000), Registration(9003)};
  files.courses = std::vector<Bytes>{CourseBytes("Gr", 9003, 1001, 2, 0, -1)};
  DataFileSet& set = Open(files);
  YoungStockCourses courses(set);

  // Before the last treatment: refused.
  EXPECT_FALSE(RegisterYoungStockTreatment(courses, prompts_, "Gr", 8999, 1001, 1));
  // Off the due day: asked; Cancel refuses.
  prompts_.answers = {kIdCancel};
  // Day 8999 was refused because registration 0, which started the step, is dated 9000; 9004 is
  // past that but not the due 9003, so the question is asked and the queued Cancel answers it.
  EXPECT_FALSE(RegisterYoungStockTreatment(courses, prompts_, "Gr", 9004, 1001, 1));
  ASSERT_EQ(prompts_.shown.size(), 2u);
  EXPECT_EQ(prompts_.shown[0], "Behandling f\xF8r sidste behandling");
  EXPECT_EQ(prompts_.shown[1], "Behandling udenfor forl\xF8" "bet, fors\xE6t?");

  // On the due day: done, and the third step (offset 7) follows.
  ASSERT_TRUE(RegisterYoungStockTreatment(courses, prompts_, "Gr", 9003, 1001, 1));
  EXPECT_EQ(prompts_.shown.size(), 2u);
  YoungStockCourseRecord done = *courses.Read(0);
  EXPECT_EQ(done.done_by(), 1);
  EXPECT_EQ(done.follow_up(), 1);
  EXPECT_EQ(courses.Read(1)->due_day(), 9007);
  EXPECT_EQ(set.header(DataFileId::kUBehand).added_count, 1);

  // Undo drops the follow-up, the file's last record appended here.
  ASSERT_TRUE(UndoYoungStockTreatment(courses, 0, done).ok());
  EXPECT_EQ(courses.count(), 1);
  // Bytes 4 to 7 of the file's header are back at zero once the follow-up is dropped.
  EXPECT_EQ(Le32At(File("UBehand.dat"), 4), 0);
  EXPECT_EQ(courses.Read(0)->done_by(), -1);
  EXPECT_EQ(courses.Read(0)->follow_up(), 0);
}

TEST_F(YoungStockCoursesTest, RemovingBlanksAllButTheLastAppendedRecord) {
  RegisterFiles files;
  files.courses = std::vector<Bytes>{CourseBytes("A", 9003, 1001, 1, -1, -1), CourseBytes("B", 9003, 1001, 1, -1, -1)};
  DataFileSet& set = Open(files);
  YoungStockCourses courses(set);
  // Both records came with the file, below its base count, so even the last one is blanked rather
  // than dropped.
  ASSERT_TRUE(courses.Remove(1).ok());  // the desktop's: blanked, never dropped
  EXPECT_EQ(courses.count(), 2);
  EXPECT_TRUE(courses.Read(1)->empty());
  EXPECT_EQ(*courses.FindFirst(1001, "A"), 0);
  // The blanked record no longer matches its text.
  EXPECT_EQ(*courses.FindFirst(1001, "B"), -1);
}

}  // namespace
}  // namespace veltrano::trugo
