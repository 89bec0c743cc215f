/*
 * Tests the young-stock registers end to end on real data files: the list model's filters, its
 * new-entry row and its deletions tied to medicine courses, the treatment model that marks course
 * steps done, the course file, and how appends behave when writes fail or power is cut. Each test
 * first writes registrations and optional course records through Build, which opens a fresh file
 * set and builds the file, course, list-model and treatment-model objects on it. Only then are
 * Fill, Edit and Delete called. The fault tests read the result back through a second file set, as
 * the next start would.
 */
#include "handheld/registers/youngstock/young_stock_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/power_cut_file_system.h"
#include "handheld/datastore/testing/register_files_fixture.h"
#include "handheld/registers/testing/register_test_support.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
namespace yc = young_columns;
namespace tc = treatment_columns;

// Shorthand for YoungBytes with journal 0 and an empty remark unless given.
Bytes Young(int day, int kind, int count, std::string_view pen, int32_t journal = 0, std::string_view remark = "") {
  return YoungBytes(day, kind, count, pen, journal, remark);
}

class YoungStockTest : public RegisterFilesTest {
 protected:
  // The person "Ole" set here is what a step marked done through the treatment model stores as its
  // text.
  YoungStockTest() {
    LanguageIndex = 1;
    YoungStockPerson() = "Ole";
  }
  // Every test calls this before Fill. It replaces all four objects, so anything kept from an
  // earlier Build is left dangling.
  void Build(const std::vector<Bytes>& registrations, std::optional<std::vector<Bytes>> courses = std::nullopt) {
    RegisterFiles files;
    files.young_stock = registrations;
    files.courses = courses;
    DataFileSet& set = Open(files);
    file_ = std::make_unique<YoungStockFile>(set);
    courses_ = std::make_unique<YoungStockCourses>(set);
    model_ = std::make_unique<YoungStockModel>(*file_, *courses_, prompts_, register_prompts_, -1);
    treatments_ = std::make_unique<YoungStockTreatmentModel>(*file_, *courses_);
  }
  // The record index behind each shown row. The new-entry row shows as position N, the number of
  // registrations.
  std::vector<int32_t> Positions() const {
    std::vector<int32_t> p;
    for (int i = 0; i < model_->row_count(); ++i) p.push_back(model_->position(i));
    return p;
  }

  // Taken once per test, so dates written and expected in the same test agree even if the day
  // changes while it runs.
  const int today_ = TodayDayNumber();
  ScriptedRegisterPrompts register_prompts_;
  std::unique_ptr<YoungStockFile> file_;
  std::unique_ptr<YoungStockCourses> courses_;
  std::unique_ptr<YoungStockModel> model_;
  std::unique_ptr<YoungStockTreatmentModel> treatments_;
};

TEST_F(YoungStockTest, FiltersByKindAndExactPen) {
  Build({Young(9000, 1, 20, "12"), Young(9001, 3, 1, "012"), Young(9002, 3, 2, "12"), Young(9003, 0, 5, "12")});
  ASSERT_TRUE(model_->Fill().ok());
  // With four registrations, record 3 (kind 0) is hidden and the new-entry row is record 4.
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1, 2, 4}));  // kind 0 never; the new-entry row last
  // The pen must match exactly, so "012" (record 1) drops out.
  model_->SetPenFilter("12");
  ASSERT_TRUE(model_->Fill().ok());
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 2, 4}));
  model_->SetKindFilter(kYoungDead);
  ASSERT_TRUE(model_->Fill().ok());
  EXPECT_EQ(Positions(), (std::vector<int32_t>{2, 4}));

  const auto widths = YoungStockColumnWidths(kYoungDead, false);
  std::vector<int> shown;
  for (int c = 0; c < yc::kCount_; ++c) {
    // A width of 0 hides the column.
    if (widths[static_cast<size_t>(c)] > 0) shown.push_back(c);
  }
  EXPECT_EQ(shown, (std::vector<int>{yc::kDay, yc::kCount, yc::kWeight, yc::kPen, yc::kCode}));
  EXPECT_EQ(YoungStockColumnWidths(kYoungMedicine, true)[yc::kWeight], 0);
  EXPECT_EQ(YoungStockColumnWidths(kYoungMedicine, true)[yc::kPen], 0);
}

TEST_F(YoungStockTest, ANumberOnTheNewEntryRowCreatesARegistrationOfTheFilters) {
  Build({Young(9000, 1, 20, "12")});
  model_->SetKindFilter(kYoungDead);
  model_->SetPenFilter("7");
  ASSERT_TRUE(model_->Fill().ok());
  ASSERT_EQ(model_->row_count(), 1);
  YoungStockRow fresh = *model_->Row(0);
  EXPECT_TRUE(fresh[yc::kCount].editable);
  // On the new-entry row the pen comes from the pen filter and cannot be typed.
  EXPECT_FALSE(fresh[yc::kPen].editable);

  // The date alone creates nothing: it stays on the new-entry record.
  ASSERT_TRUE(model_->Edit(0, yc::kDay, "-2")->accepted);
  EXPECT_EQ(file_->count(), 1);
  EXPECT_EQ(file_->Read(1)->day(), today_ - 2);

  // A count turns the new-entry record into a registration of the filtered kind and pen, keeping
  // the date typed before.
  YoungStockModel::EditResult made = *model_->Edit(0, yc::kCount, "3");
  EXPECT_TRUE(made.created);
  EXPECT_EQ(file_->count(), 2);
  const YoungStockRecord r = *file_->Read(1);
  EXPECT_EQ(r.kind(), kYoungDead);
  EXPECT_EQ(r.pen(), "7");
  EXPECT_EQ(r.count(), 3);
  EXPECT_EQ(r.day(), today_ - 2);
  const Bytes bytes = File("Ungdyr.dat");
  EXPECT_EQ(Le32At(bytes, 0), 2);                     // counted
  // Records start at byte 12 and are 44 bytes long, so the day of record 2 is at 12 + 88.
  EXPECT_EQ(Le16At(bytes, 12 + 2 * 44), today_);       // the new new-entry record
  // Record 0 is a delivery in pen 12, so only the new registration and the new-entry row pass the
  // filters.
  EXPECT_EQ(Positions(), (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(model_->Edit(0, yc::kDay, "xx")->accepted);
}

TEST_F(YoungStockTest, DeletingFollowsTheCourseOfAMedicineRegistration) {
  // Registration 0 started course 0 (step 2 done by registration 1, follow-up 1);
  // registration 2 is another group's medicine.
  Bytes started = CourseBytes("Gr", 9003, 1001, 2, 0, 1);
  started[20] = 1;
  Build({Young(9000, 4, 10, "5", 1001, "Gr"), Young(9003, 4, 10, "5", 1001, "Gr"), Young(9004, 2, 3, "5")},
        std::vector<Bytes>{started, CourseBytes("Gr", 9007, 1001, 3, 0, 2)});
  ASSERT_TRUE(model_->Fill().ok());
  // Answers the confirmation prompt with OK. Its caption is checked below.
  register_prompts_.answers = {kIdOk};
  // Course record 0 was started by 0 and done by 1: both may go; 1 undoes the step.
  ASSERT_TRUE(*model_->Delete(1));
  EXPECT_EQ(courses_->Read(0)->done_event(), -1);
  EXPECT_TRUE(courses_->Read(1)->is_blank());  // the desktop's follow-up is blanked
  EXPECT_EQ(file_->Read(1)->kind(), kYoungNone);
  EXPECT_EQ(register_prompts_.captions[0], "Delete");
  ASSERT_TRUE(*model_->Delete(0));
  EXPECT_TRUE(courses_->Read(0)->is_blank());
  // The new-entry row holds no registration, so it cannot be deleted.
  EXPECT_FALSE(*model_->Delete(model_->row_count() - 1));  // the new-entry row
}

TEST_F(YoungStockTest, AMedicineOfALaterStepCannotBeDeleted) {
  Build({Young(9000, 4, 10, "5", 1001, "Gr"), Young(9003, 4, 10, "5", 1001, "Gr"), Young(9007, 4, 10, "5", 1001, "Gr")},
        std::vector<Bytes>{CourseBytes("Gr", 9003, 1001, 2, 0, 1), CourseBytes("Gr", 9007, 1001, 3, 0, 2)});
  ASSERT_TRUE(model_->Fill().ok());
  // Registration 2 is the third step of the course and cannot be deleted. The refusal is shown as
  // a message, and the record keeps its kind.
  EXPECT_FALSE(*model_->Delete(2));
  EXPECT_EQ(register_prompts_.shown, std::vector<std::string>{"Kan ikke slettes"});
  EXPECT_EQ(file_->Read(2)->kind(), kYoungMedicine);
  const YoungStockRow row = *model_->Row(2);
  EXPECT_FALSE(row[yc::kDay].editable);  // belongs to a course
  EXPECT_FALSE(row[yc::kJournal].editable);
  EXPECT_TRUE(row[yc::kAmount].editable);
}

TEST_F(YoungStockTest, MarkingADueTreatmentDoneAndUndoingIt) {
  Build({Young(today_ - 21, 4, 12, "5", 1003, "Gr")},
        std::vector<Bytes>{CourseBytes("Gr", today_, 1003, 1, 0, -1), CourseBytes("X", today_ + 1, 1003, 1, -1, -1)});
  // With shift 0 only the step due today is listed. The "X" step due tomorrow is not.
  ASSERT_TRUE(treatments_->Fill().ok());
  ASSERT_EQ(treatments_->rows().size(), 1u);
  EXPECT_EQ(treatments_->rows()[0].text[tc::kName], "Vaccine");
  // The number of animals comes from the count of the registration that started the course (12).
  EXPECT_EQ(treatments_->rows()[0].text[tc::kAnimals], "12");

  ASSERT_TRUE(treatments_->Edit(0, tc::kDone, "1").ok());
  EXPECT_EQ(file_->count(), 2);
  YoungStockRecord done = *file_->Read(1);
  EXPECT_EQ(done.kind(), kYoungMedicine);
  EXPECT_EQ(done.day(), today_);
  EXPECT_EQ(done.text(), "Ole");
  EXPECT_EQ(courses_->Read(0)->done_event(), 1);
  EXPECT_TRUE(treatments_->rows()[0].done);

  // Undoing marks the appended record kind 0 rather than removing it, so the count stays 2 and the
  // next registration lands at index 2.
  ASSERT_TRUE(treatments_->Edit(0, tc::kDone, "0").ok());
  EXPECT_EQ(file_->Read(1)->kind(), kYoungNone);
  EXPECT_EQ(courses_->Read(0)->done_event(), -1);

  treatments_->SetShift(1);
  ASSERT_TRUE(treatments_->Fill().ok());
  ASSERT_EQ(treatments_->rows().size(), 1u);
  // An amount on a step not done marks it done with that amount.
  ASSERT_TRUE(treatments_->Edit(0, tc::kAmount, "2,5").ok());
  EXPECT_EQ(file_->Read(2)->weight(), 2.5f);
  EXPECT_EQ(file_->Read(2)->remark(), "X");
  EXPECT_EQ(courses_->Read(1)->done_event(), 2);
}

TEST_F(YoungStockTest, AStepWhoseStartWasDeletedIsDoneByAVisibleMedicine) {
  // The registration that started the course has kind 0, yet its step is still listed and can be
  // marked done.
  Build({Young(today_ - 21, 0, 12, "5", 1003, "Gr")}, std::vector<Bytes>{CourseBytes("Gr", today_, 1003, 1, 0, -1)});
  ASSERT_TRUE(treatments_->Fill().ok());
  ASSERT_TRUE(treatments_->Edit(0, tc::kDone, "1").ok());
  EXPECT_EQ(file_->Read(1)->kind(), kYoungMedicine);
  ASSERT_TRUE(model_->Fill().ok());
  // The deleted record 0 stays hidden, while the medicine made for the step is listed.
  EXPECT_EQ(Positions(), (std::vector<int32_t>{1, 2}));
}

TEST_F(YoungStockTest, CourseRecordsAreFoundInOrderAndRemovedByPlace) {
  Build({}, std::vector<Bytes>{CourseBytes("A", 9003, 1001, 1, -1, -1), CourseBytes("B", 9003, 1001, 1, -1, -1)});
  ASSERT_TRUE(courses_->Remove(1).ok());  // the desktop's: blanked, never dropped
  EXPECT_EQ(courses_->count(), 2);
  EXPECT_TRUE(courses_->Read(1)->is_blank());
  EXPECT_EQ(*courses_->FindFirst(1001, "A"), 0);
  // The blanked record no longer matches, so "B" is not found.
  EXPECT_EQ(*courses_->FindFirst(1001, "B"), -1);
}

class YoungStockAppendFaultTest : public YoungStockTest {
 protected:
  // A fresh set, the faults armed by `arm`, then one registration appended;
  // whether every change reached the device.
  bool AppendWith(const std::function<void()>& arm) {
    // Disarms any cut left from the previous round before the data directory is rebuilt.
    cutting_.CutAt(std::numeric_limits<int>::max());
    std::filesystem::remove_all(Data());
    std::filesystem::create_directories(Data());
    // Build then opens the set through the cutting file system.
    file_system_ = &cutting_;
    Build({Young(9000, 1, 20, "12")});
    // Armed only after Build, so change numbers count the append's writes alone.
    arm();
    YoungStockRecord dead;
    dead.set_day(9001);
    dead.set_kind(kYoungDead);
    dead.set_count(3);
    appended_ = file_->Append(dead).ok();
    return !cutting_.cut();
  }
  // The registrations the next start finds; checks the registration (when
  // counted) and the new-entry record behind the last one.
  int32_t CountAtTheNextStart() {
    ScriptedPrompts prompts;
    // A second set on the same root through the plain file system reads what reached the device,
    // as a restart would.
    DataFileSet next_start(DeviceRoot{root_}, PosixFileSystem(), prompts);
    EXPECT_TRUE(next_start.OpenDataFiles());
    YoungStockFile after(next_start);
    if (after.count() == 2) {
      EXPECT_EQ(after.Read(1)->count(), 3);
    }
    EXPECT_EQ(after.Read(after.count())->count(), 0);
    return after.count();
  }

  PowerCutFileSystem cutting_;
  bool appended_ = false;
};

TEST_F(YoungStockAppendFaultTest, ARegistrationThatFailsIsNotCountedSoATryAgainMakesNoSecond) {
  // One write or flush of the append fails in turn.
  for (int failing = 0;; ++failing) {
    SCOPED_TRACE("change " + std::to_string(failing) + " fails");
    ASSERT_LT(failing, 20);
    // Raises the failing change one at a time until an append passes untouched. The limit of 20
    // stops a loop that never ends.
    const bool untouched = AppendWith([&] { cutting_.FailOnlyAt(failing); });
    // Any failed write must come back as an error from Append.
    EXPECT_EQ(appended_, untouched);
    // A failed append leaves only the first registration counted, so trying again cannot make a
    // second copy.
    EXPECT_EQ(CountAtTheNextStart(), appended_ ? 2 : 1);
    if (untouched) break;
  }
}

TEST_F(YoungStockAppendFaultTest, ARegistrationCutShortByAPowerLossIsCountedWholeOrNotAtAll) {
  for (int cut = 0;; ++cut) {
    SCOPED_TRACE("power cut at change " + std::to_string(cut));
    ASSERT_LT(cut, 20);
    const bool finished = AppendWith([&] { cutting_.CutAt(cut); });
    const int32_t count = CountAtTheNextStart();
    // A cut at any change leaves either 1 or 2 registrations, never a half-written one counted.
    EXPECT_TRUE(count == 1 || count == 2) << count;
    if (finished) {
      EXPECT_TRUE(appended_);
      EXPECT_EQ(count, 2);
      break;
    }
  }
}

}  // namespace
}  // namespace veltrano::trugo
