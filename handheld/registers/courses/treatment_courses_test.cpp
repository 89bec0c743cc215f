#include "handheld/registers/courses/treatment_courses.h"

#include <gtest/gtest.h>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/write_fault_file_system.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
namespace fs = std::filesystem;

Bytes SowCourseBytes(int animal, int due, int32_t journal, int step, int follow_up, int32_t created, int32_t carried) {
  Bytes b;
  PutLe16(b, animal);
  PutLe16(b, due);
  PutLe32(b, journal);
  PutLe16(b, step);
  PutLe16(b, follow_up);
  PutLe32(b, created);
  PutLe32(b, carried);
  return b;
}

// Two sows; "Haen.dat" holds sow 1's treatments at days 100, 103, 105, 110
// (positions 0..3); journal 500 prescribes steps at days 0, 3, 7; 501 none.
class TreatmentCoursesTest : public ::testing::Test {
 protected:
  TreatmentCoursesTest() : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {}

  // Every file anew, so a second opening in one test starts from the same
  // generation.
  void WriteFixture() {
    fs::create_directories(Data());
    WriteFile(Data() / "Soer.dat", SowFileBytes({"1", "2"}));
    Bytes haen = HeaderBytes(0, 4, 1);
    for (int day : {100, 103, 105, 110}) Append(haen, EventBytes(1, 7, day));
    WriteFile(Data() / "Haen.dat", haen);
    Bytes ungdyr = HeaderBytes(3, 0, 1);
    for (int day : {200, 204, 209}) {
      Bytes r;
      PutLe16(r, day);
      PutZeros(r, 42);
      Append(ungdyr, r);
    }
    WriteFile(Data() / "Ungdyr.dat", ungdyr);
    WriteFile(Data() / "UBehand.dat", HeaderBytes(0, 0, 1));
    WriteFile(Data() / "Herdwise.dat", SettingsBytes());
    const std::string journal = "500,A,xPenicillin,0;3;7\n501,B,xIron\n";
    WriteFile(Data() / "journal.txt", Bytes(journal.begin(), journal.end()));
  }

  DataFileSet& Open(const std::vector<Bytes>& courses, int32_t desktop = 0) {
    set_.reset();
    WriteFixture();
    Bytes behand = HeaderBytes(desktop, static_cast<int32_t>(courses.size()) - desktop, 1);
    for (const Bytes& c : courses) Append(behand, c);
    WriteFile(Data() / "Behand.dat", behand);
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, faulty_, prompts_);
    EXPECT_TRUE(set_->OpenDataFiles());
    TreatmentChanged = 0;
    return *set_;
  }

  TreatmentCourseRecord Course(int64_t position) {
    Result<TreatmentCourseRecord> r = ReadCourseRecord(*set_, DataFileId::kBehand, position);
    EXPECT_TRUE(r.ok()) << r.status().ToString();
    return r.ok() ? *r : TreatmentCourseRecord();
  }
  int64_t CourseCount() const {
    return set_->header(DataFileId::kBehand).base_count + set_->header(DataFileId::kBehand).added_count;
  }
  int32_t AddedOnFile() const { return Le32At(ReadFile(Data() / "Behand.dat"), 4); }

  fs::path Data() const { return root_ / "My Documents"; }

  fs::path root_;
  bool fail_behand_ = false;
  WriteFaultFileSystem faulty_{"Behand.dat", &fail_behand_};
  ScriptedPrompts prompts_;
  std::unique_ptr<DataFileSet> set_;
};

TEST_F(TreatmentCoursesTest, AFirstTreatmentStartsACourseWhoseStepsFollowOnTheirDays) {
  DataFileSet& set = Open({});
  ASSERT_EQ(*RegisterSowTreatment(set, prompts_, 1, 100, 500, 0), kTreatmentAccepted);
  EXPECT_EQ(TreatmentChanged, 1);
  ASSERT_EQ(CourseCount(), 1);
  TreatmentCourseRecord step2 = Course(0);
  EXPECT_EQ(step2.animal(), 1);
  EXPECT_EQ(step2.due_day(), 103);
  EXPECT_EQ(step2.step(), 2);
  EXPECT_EQ(step2.start_event(), 0);
  EXPECT_FALSE(step2.done());

  // On its due day: no question, carried out, and the third step appended.
  ASSERT_EQ(*RegisterSowTreatment(set, prompts_, 1, 103, 500, 1), kTreatmentAccepted);
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(Course(0).done_event(), 1);
  EXPECT_EQ(Course(0).follow_up(), 1);
  EXPECT_EQ(Course(1).step(), 3);
  EXPECT_EQ(Course(1).due_day(), 107);
  EXPECT_EQ(Course(1).start_event(), 1);
  EXPECT_EQ(AddedOnFile(), 2);

  // Off its day: asked; Cancel refuses, OK carries it out. The last step has
  // no follow-up.
  prompts_.answers = {kIdCancel};
  EXPECT_EQ(*RegisterSowTreatment(set, prompts_, 1, 105, 500, 2), kTreatmentRefused);
  EXPECT_EQ(prompts_.shown.back(), kTreatmentOffCourse);
  EXPECT_FALSE(Course(1).done());
  ASSERT_EQ(*RegisterSowTreatment(set, prompts_, 1, 105, 500, 2), kTreatmentAccepted);
  EXPECT_EQ(Course(1).done_event(), 2);
  EXPECT_EQ(Course(1).follow_up(), 0);
  EXPECT_EQ(CourseCount(), 2);

  // The course is finished: the same journal number starts a new one.
  ASSERT_EQ(*RegisterSowTreatment(set, prompts_, 1, 110, 500, 3), kTreatmentAccepted);
  EXPECT_EQ(CourseCount(), 3);
  EXPECT_EQ(Course(2).step(), 2);
  EXPECT_EQ(Course(2).due_day(), 113);
}

TEST_F(TreatmentCoursesTest, ATreatmentBeforeTheLastIsRefusedAndAnEntryWithoutStepsMakesNoRecords) {
  DataFileSet& set = Open({SowCourseBytes(1, 103, 500, 2, 0, 1, 0)});  // made by the treatment on day 103
  EXPECT_EQ(*RegisterSowTreatment(set, prompts_, 1, 100, 500, 0), kTreatmentRefused);
  EXPECT_EQ(prompts_.shown.back(), kTreatmentBeforeLast);
  EXPECT_FALSE(Course(0).done());

  ASSERT_EQ(*RegisterSowTreatment(set, prompts_, 1, 100, 501, 0), kTreatmentAccepted);
  EXPECT_EQ(CourseCount(), 1);
  // Another sow's course of the same journal does not count for sow 2.
  ASSERT_EQ(*RegisterSowTreatment(set, prompts_, 2, 90, 500, 0), kTreatmentAccepted);
  EXPECT_EQ(Course(1).animal(), 2);
}

TEST_F(TreatmentCoursesTest, UndoDropsAFollowUpAtTheEndAndBlanksOneElsewhere) {
  // Desktop record 0 (step 2 carried out by event 1, follow-up 1), its
  // follow-up 1 at the file's end.
  DataFileSet& set = Open({SowCourseBytes(1, 103, 500, 2, 1, 0, 1), SowCourseBytes(1, 107, 500, 3, 0, 1, 0)}, 1);
  TreatmentCourseRecord r = Course(0);
  ASSERT_TRUE(UndoSowTreatment(set, 0, r).ok());
  EXPECT_FALSE(Course(0).done());
  EXPECT_EQ(Course(0).follow_up(), 0);
  EXPECT_EQ(CourseCount(), 1);
  EXPECT_EQ(AddedOnFile(), 0);
  EXPECT_EQ(TreatmentChanged, 1);

  DataFileSet& again = Open({SowCourseBytes(1, 103, 500, 2, 1, 0, 1), SowCourseBytes(1, 107, 500, 3, 0, 1, 0),
                             SowCourseBytes(2, 90, 501, 2, 0, 3, 0)});
  r = Course(0);
  ASSERT_TRUE(UndoSowTreatment(again, 0, r).ok());
  EXPECT_EQ(CourseCount(), 3);
  EXPECT_TRUE(Course(1).is_blank());
  EXPECT_EQ(Course(2).animal(), 2);
}

TEST_F(TreatmentCoursesTest, TakingBackATreatmentTouchesOnlyItsOwnAnimalsRecords) {
  // A blank record, another sow's due step made by event 0, sow 1's step made
  // by event 0 and carried out by event 1, its follow-up made by event 1.
  DataFileSet& set = Open({Bytes(20, 0), SowCourseBytes(2, 103, 500, 2, 0, 0, 0), SowCourseBytes(1, 103, 500, 2, 3, 0, 1),
                           SowCourseBytes(1, 107, 500, 3, 0, 1, 0)});
  // The treatment at event 1 carried out record 2: reopened, follow-up dropped.
  ASSERT_TRUE(TakeBackSowTreatment(set, 1, 500, 1).ok());
  EXPECT_FALSE(Course(2).done());
  EXPECT_EQ(CourseCount(), 3);
  // The first treatment (event 0) made record 2: it goes (the file's last, so
  // dropped); the blank record and sow 2's step stay as they were.
  ASSERT_TRUE(TakeBackSowTreatment(set, 1, 500, 0).ok());
  EXPECT_EQ(CourseCount(), 2);
  EXPECT_TRUE(Course(0).is_blank());
  EXPECT_EQ(Course(1).animal(), 2);
  EXPECT_FALSE(Course(1).done());
  // Nothing of a journal the sow never had.
  ASSERT_TRUE(TakeBackSowTreatment(set, 1, 999, 0).ok());
}

TEST_F(TreatmentCoursesTest, StepNumbersOutsideTheStepTableMakeNoFollowUp) {
  DataFileSet& set = Open({SowCourseBytes(1, 103, 500, 0, 0, 0, 0), SowCourseBytes(1, 103, 500, 25, 0, 0, 0),
                           SowCourseBytes(1, 103, 500, -4, 0, 0, 0)});
  for (int position = 0; position < 3; ++position) {
    TreatmentCourseRecord r = Course(position);
    ASSERT_TRUE(AdvanceSowTreatment(set, position, r, 1).ok());
    EXPECT_EQ(Course(position).done_event(), 1);
  }
  EXPECT_EQ(CourseCount(), 3);
}

TEST_F(TreatmentCoursesTest, AFailedWriteIsReported) {
  DataFileSet& set = Open({});
  fail_behand_ = true;
  Result<int> r = RegisterSowTreatment(set, prompts_, 1, 100, 500, 0);
  EXPECT_FALSE(r.ok());
  fail_behand_ = false;
  EXPECT_EQ(CourseCount(), 0);
}

TEST_F(TreatmentCoursesTest, YoungStockCoursesAreKeyedByTextAndDueWhileNotCarriedOut) {
  DataFileSet& set = Open({});
  ASSERT_EQ(*RegisterYoungStockTreatment(set, prompts_, "H12", 200, 500, 0), kTreatmentAccepted);
  Result<YoungStockCourseRecord> r = ReadYoungStockCourseRecord(set, 0);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->key(), "H12");
  EXPECT_EQ(r->due_day(), 203);
  EXPECT_EQ(r->done_event(), -1);
  EXPECT_EQ(r->start_event(), 0);

  // Another key is another course; the due step is done off its day with OK.
  ASSERT_EQ(*RegisterYoungStockTreatment(set, prompts_, "H13", 204, 500, 1), kTreatmentAccepted);
  ASSERT_EQ(*RegisterYoungStockTreatment(set, prompts_, "H12", 204, 500, 1), kTreatmentAccepted)
      << ::testing::PrintToString(prompts_.shown);
  EXPECT_EQ(prompts_.shown.back(), kTreatmentOffCourse);
  YoungStockCourseRecord done = *ReadYoungStockCourseRecord(set, 0);
  EXPECT_EQ(done.done_event(), 1);
  EXPECT_EQ(done.follow_up(), 2);

  ASSERT_TRUE(UndoYoungStockTreatment(set, 0, done).ok());
  EXPECT_EQ(ReadYoungStockCourseRecord(set, 0)->done_event(), -1);
  EXPECT_EQ(set.header(DataFileId::kUBehand).added_count, 2);
}

}  // namespace
}  // namespace veltrano::trugo
