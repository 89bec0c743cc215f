// The gilt work list's rules on a sample herd: the overlay's fields and
// change bits, the medicine list of a day with its ticks, the functions for
// every listed gilt, tags, and the list files.
#include "handheld/registers/gilts/gilt_work_list_model.h"

#include <fstream>

#include <gtest/gtest.h>

#include "handheld/datastore/day_number.h"
#include "handheld/feeding/stations/station_record.h"
#include "handheld/registers/gilts/gilt_list_file.h"
#include "handheld/registers/testing/gilt_screen_fixture.h"

namespace veltrano::trugo {
namespace {

namespace col = gilt_work_columns;

// A fixed day number used as today, so the due days of the medicine list and the curve day in the
// overlay test can be checked against it.
constexpr int kSampleToday = 16800;

// Each test gets a new model over the fixture's sample files, with prompts that record every text
// shown.
class GiltWorkListModelTest : public GiltScreenFixture {
 protected:
  void SetUp() override {
    GiltScreenFixture::SetUp();
    // The expected texts below are English ("Done 0 of 3 animals", "Transponder 99 not found"), so
    // the tests run with language index 1.
    LanguageIndex = 1;
    model_ = std::make_unique<GiltWorkListModel>(files(), prompts_);
    // Today is set here so that due days and curve days do not depend on the clock.
    model_->set_today(kSampleToday);
  }

  // Reads through a new DataFileRecords, so the test sees what the model wrote.
  StationRecord Station(int gilt) {
    DataFileRecords records(files());
    return *ReadStationRecord(records, StationSystem::kTransGilt, gilt);
  }
  // Writes a station record with only the in-station field set, so each gilt starts from a known
  // state.
  void PutStation(int gilt, int8_t in_station) {
    DataFileRecords records(files());
    StationRecord s(StationSystem::kTransGilt);
    s.SetAt(trans_layout::kInStation, FieldType::kInt8, in_station);
    ASSERT_TRUE(WriteStationRecord(records, s, gilt).ok());
  }
  // Types each id into a new row the way a user would. An id that no gilt has fails the assertion
  // and names that id.
  void List(std::initializer_list<const char*> ids) {
    for (const char* id : ids) ASSERT_TRUE(*model_->EnterId(model_->AddTypingRow(), id)) << id;
  }
  // The gilt numbers of the rows in their current order, for comparing whole lists at once.
  std::vector<int> Gilts() const {
    std::vector<int> g;
    for (const GiltWorkRow& r : model_->rows()) g.push_back(r.gilt);
    return g;
  }

  RecordingPrompts prompts_;
  std::unique_ptr<GiltWorkListModel> model_;
};

// A value one step past its range is refused (station 25, plan 10, deviation -100). So is a
// non-number out mark and a typed separated value. An empty out mark is accepted but leaves the
// field unchosen.
TEST(GiltOverlayTest, ValuesAreRangedAndEachFieldHasItsBit) {
  GiltOverlay o;
  struct Case {
    int row;
    const char* text;
    bool accepted;
    bool chosen;
  } cases[] = {
      {GiltOverlay::kStation, "25", false, false}, {GiltOverlay::kStation, "24", true, true},
      {GiltOverlay::kPlan, "10", false, false},    {GiltOverlay::kPlan, "9", true, true},
      {GiltOverlay::kDeviation, "-100", false, false}, {GiltOverlay::kDeviation, "-99", true, true},
      {GiltOverlay::kOutMark, "x", false, false},  {GiltOverlay::kOutMark, "3", true, true},
      {GiltOverlay::kOutMark, "", true, false},    {GiltOverlay::kSeparated, "1", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(o.Enter(c.row, c.text), c.accepted) << c.row << " " << c.text;
    EXPECT_EQ(o.chosen(c.row), c.chosen) << c.row << " " << c.text;
  }
  // Station 24 was accepted above, so in-station is now chosen with the value 1.
  EXPECT_TRUE(o.chosen(GiltOverlay::kInStation));  // a station other than 0 switches "Sy." on
  EXPECT_EQ(o.value(GiltOverlay::kInStation), 1);
  o.Choose(GiltOverlay::kSeparated, true);
  StationRecord r(StationSystem::kTransGilt);
  r.set_change_bits(0);
  o.ApplyTo(r);
  // Five fields are chosen (station, in-station, plan, deviation, separated), and each one sets
  // its own bit.
  EXPECT_EQ(r.change_bits(), 0x2u | 0x4u | 0x10u | 0x20u | 0x4000u);
  EXPECT_EQ(r.GetAt(trans_layout::kStation, FieldType::kUint8), 24);
  // The deviation is read back at its raw offset 5 as a signed byte.
  EXPECT_EQ(r.GetAt(5, FieldType::kInt8), -99);
  o.Enter(GiltOverlay::kOutMark, "3");
  r.set_change_bits(0);
  o.ApplyTo(r);
  // Once out mark 3 is chosen, the separated bit 0x4000 drops and bit 0x200 appears.
  EXPECT_EQ(r.change_bits() & 0x4000u, 0u);  // "S" only when "U" is not chosen
  EXPECT_EQ(r.change_bits() & 0x200u, 0x200u);
  EXPECT_EQ(r.GetAt(trans_layout::kOutMark, FieldType::kUint8), 3);
}

// Gilts 3 and 4 are both out of station, but only gilt 4 has a transponder. Gilt 6 is already in
// station 1, so it only gets the new station.
TEST_F(GiltWorkListModelTest, OverlayGivesAPlaceOnlyToGiltsWithATransponder) {
  ASSERT_TRUE(gilts_->Write(3, [&] { GiltRecord g = Gilt(3); g.set_transponder(0); return g; }()).ok());
  ASSERT_TRUE(gilts_->Write(4, [&] { GiltRecord g = Gilt(4); g.set_transponder(4711); return g; }()).ok());
  PutStation(3, -1);
  PutStation(4, -1);
  PutStation(6, 1);
  for (int g : {3, 4, 6}) List({Gilt(g).dyr_id().c_str()});
  ASSERT_TRUE(model_->overlay().Enter(GiltOverlay::kStation, "7"));
  ASSERT_TRUE(model_->ApplyOverlay().ok());
  EXPECT_EQ(Station(3).GetAt(trans_layout::kInStation, FieldType::kInt8), -1);  // left out
  EXPECT_EQ(Station(3).change_bits(), 0u);
  const StationRecord placed = Station(4);
  EXPECT_EQ(placed.GetAt(trans_layout::kInStation, FieldType::kInt8), 1);
  // The curve day is the gilt's age on today. For example, birth day 16600 gives 16800 - 16600 =
  // 200.
  EXPECT_EQ(placed.GetAt(trans_layout::kCurveDay, FieldType::kInt16), kSampleToday - Gilt(4).birth_day());
  EXPECT_EQ(placed.change_bits(), 0x2u | 0x4u | 0x8u);
  EXPECT_EQ(Station(6).GetAt(trans_layout::kStation, FieldType::kUint8), 7);
}

// For each shift, the listed gilts must be exactly the animals of the courses due on today plus
// that shift, in course-file order.
TEST_F(GiltWorkListModelTest, MedicineListShowsTheCoursesDueOnTheShiftedDayAndTicksThem) {
  GiltCourseFile courses(files(), prompts_);
  for (int shift : {-1, 0, 1}) {
    ASSERT_TRUE(model_->Build(GiltList::kMedicine, shift).ok());
    std::vector<int> due;
    ASSERT_TRUE(courses.ForEach([&](int64_t, const TreatmentCourseRecord& r) {
      if (r.due_day() == kSampleToday + shift) due.push_back(r.animal());
      return true;
    }).ok());
    EXPECT_EQ(Gilts(), due) << shift;
    EXPECT_EQ(model_->total(), static_cast<int>(due.size()));
  }
  // Find a day with a due course, then tick and untick it.
  int shift = -1;
  while (shift <= 1 && (model_->Build(GiltList::kMedicine, shift).ok(), model_->rows().empty())) ++shift;
  ASSERT_LE(shift, 1) << "the sample has no course due around today";
  // The headers are kept so the added counts can be compared after ticking and after unticking.
  const DataFileHeader events_before = files().header(DataFileId::kPHaen);
  const DataFileHeader courses_before = files().header(DataFileId::kPBehand);
  // Ticking fills the person column from the remembered last person.
  files().remembered_texts().LastPerson = "KL";
  const int gilt = model_->rows()[0].gilt;
  // OpenMedicineRows lists rows from the bottom up, so the top row 0 comes last.
  EXPECT_EQ(model_->OpenMedicineRows(gilt).back(), 0);  // the reader asks about it
  ASSERT_TRUE(*model_->EditMedicine(0, col::kDone, "", true));
  EXPECT_EQ(model_->done(), 1);
  EXPECT_TRUE(model_->OpenMedicineRows(gilt).empty() || model_->OpenMedicineRows(gilt).back() != 0);
  const TreatmentCourseRecord done = *courses.Read(model_->rows()[0].course);
  // The course points at the event the tick wrote, which is the next position after the previous
  // base and added counts.
  EXPECT_EQ(done.done_event(), events_before.base_count + events_before.added_count);
  EXPECT_EQ(files().header(DataFileId::kPBehand).added_count, courses_before.added_count + 1);  // the next step
  EXPECT_EQ(model_->CellText(0, col::kPerson), "KL");
  // A decimal comma is accepted and shown with a point.
  ASSERT_TRUE(*model_->EditMedicine(0, col::kAmount, "2,5", false));
  EXPECT_EQ(model_->CellText(0, col::kAmount), "2.5");
  // Unticking takes back both the event and the course record that the tick added.
  ASSERT_TRUE(*model_->EditMedicine(0, col::kDone, "", false));
  EXPECT_EQ(model_->done(), 0);
  EXPECT_EQ(files().header(DataFileId::kPHaen).added_count, events_before.added_count);
  EXPECT_EQ(files().header(DataFileId::kPBehand).added_count, courses_before.added_count);
  EXPECT_FALSE(courses.Read(model_->rows()[0].course)->done());
}

TEST_F(GiltWorkListModelTest, FunctionsReachEveryListedGilt) {
  // The same id twice gives two rows, so the total is 3.
  List({Gilt(1).dyr_id().c_str(), Gilt(2).dyr_id().c_str(), Gilt(1).dyr_id().c_str()});  // the same gilt twice
  EXPECT_EQ(model_->total(), 3);
  model_->SetDone(0, true);
  const int64_t before = gilts_->next_event_position();
  // Three events are written, one per row, including the row marked done.
  EXPECT_EQ(*model_->RegisterSupplementary("31", "2"), 3);  // checked or not
  EXPECT_EQ(gilts_->next_event_position(), before + 3);
  ASSERT_TRUE(model_->Vaccinate(3).ok());
  // Mark k sets bit 1 << (k - 1). Here 3 gives 0x04.
  EXPECT_EQ(Gilt(2).vaccination_marks() & 0x04, 0x04);
  ASSERT_TRUE(model_->SetPen("Q7").ok());
  EXPECT_EQ(Gilt(2).pen(), "Q7");
  EXPECT_TRUE(Gilt(2).flags() & kGiltPenChanged);
  // Only row 0 was done. The second row of gilt 1 stays, which leaves gilts 2 then 1.
  model_->RemoveRows(true);
  EXPECT_EQ(Gilts(), (std::vector<int>{2, 1}));
  EXPECT_EQ(model_->done(), 0);
  // "Hent sti": active and unsuitable gilts of the pen not listed yet.
  ASSERT_TRUE(gilts_->Write(9, [&] { GiltRecord g = Gilt(9); g.set_pen("Q7"); g.set_status(kGiltDead); return g; }()).ok());
  ASSERT_TRUE(gilts_->Write(10, [&] { GiltRecord g = Gilt(10); g.set_pen("Q7"); g.set_status(kGiltUnsuitable); return g; }()).ok());
  // Gilts 2 and 1 are already in pen Q7 and listed, and dead gilt 9 is left out. Only unsuitable
  // gilt 10 is appended.
  ASSERT_TRUE(model_->AddPen("Q7").ok());
  EXPECT_EQ(Gilts(), (std::vector<int>{2, 1, 10}));
  EXPECT_EQ(model_->DoneLine(), "Done 0 of 3 animals");
}

TEST_F(GiltWorkListModelTest, TagsTickAddOrAreIgnoredByList) {
  ASSERT_TRUE(gilts_->Write(2, [&] { GiltRecord g = Gilt(2); g.set_transponder(1234); return g; }()).ok());
  using Kind = GiltWorkListModel::TagResult::Kind;
  // Number 0 counts as no tag at all.
  EXPECT_EQ(model_->TagRead(0, "")->kind, Kind::kNoTag);
  EXPECT_EQ(model_->TagRead(1234, "")->kind, Kind::kIgnored);  // "Find" adds nothing
  ASSERT_TRUE(model_->Build(GiltList::kGilts, 0).ok());
  // On the gilts list, an unlisted tag adds a row that is already ticked. Reading the same tag
  // again lights 'f' for already done.
  EXPECT_EQ(model_->TagRead(1234, "")->kind, Kind::kAdded);
  EXPECT_TRUE(model_->rows()[0].done);
  EXPECT_EQ(model_->TagRead(1234, "")->light, 'f');
  EXPECT_EQ(model_->TagRead(99, "")->kind, Kind::kUnknown);
  EXPECT_EQ(prompts_.shown.back(), "IsoReader: Transponder 99 not found");
}

TEST_F(GiltWorkListModelTest, ListFilesRoundTripAndLoadLfOnlyAndBoundedLines) {
  List({Gilt(4).dyr_id().c_str(), Gilt(7).dyr_id().c_str(), Gilt(5).dyr_id().c_str()});
  model_->SetDone(1, true);
  const auto file = temp_.path() / "list.txp";
  // Each saved line reads "id;; pen, Not done" or ", Done" and ends in CRLF. Load takes the done
  // state from that ending.
  ASSERT_TRUE(model_->Save(file).ok());
  std::ifstream in(file, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved.substr(0, saved.find('\n') + 1),
            Gilt(4).dyr_id() + ";; " + Gilt(4).pen() + ", Not done\r\n");
  GiltWorkListModel other(files(), prompts_);
  ASSERT_TRUE(other.Load(file).ok());
  ASSERT_EQ(other.rows().size(), 3u);
  EXPECT_EQ(other.rows()[1].gilt, 7);
  EXPECT_TRUE(other.rows()[1].done);
  EXPECT_FALSE(other.rows()[0].done);
  EXPECT_EQ(other.done(), 1);

  // LF only, an unknown id, a line far longer than a line may be.
  const std::string lf = Gilt(2).dyr_id() + ";010125; x, Done\nNOSUCHID;; x, Not done\n" + std::string(5000, 'A') +
                         "\n" + Gilt(3).dyr_id() + ";; x";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << lf;
  ASSERT_TRUE(other.Load(file).ok());
  ASSERT_EQ(other.rows().size(), 2u);
  EXPECT_EQ(other.rows()[0].gilt, 2);
  EXPECT_TRUE(other.rows()[0].done);
  EXPECT_EQ(other.rows()[1].gilt, 3);
  EXPECT_FALSE(other.rows()[1].done);
  // A line longer than the limit has its id cut to kGiltListLineMax characters.
  EXPECT_EQ(ParseGiltListFile(std::string(5000, 'B'))[0].dyr_id.size(), kGiltListLineMax);
}

// The pen's line break is saved as a space, so the file still parses into two lines. The ";" in
// the pen is kept as it is.
TEST_F(GiltWorkListModelTest, APenWithALineBreakStaysOnItsGiltsLine) {
  GiltFile gilts(files());
  GiltRecord g = Gilt(4);
  g.set_pen("1\nX;");
  ASSERT_TRUE(gilts.Write(4, g).ok());
  List({Gilt(4).dyr_id().c_str(), Gilt(7).dyr_id().c_str()});
  const auto file = temp_.path() / "list.txp";
  ASSERT_TRUE(model_->Save(file).ok());
  std::ifstream in(file, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved.substr(0, saved.find('\n') + 1), Gilt(4).dyr_id() + ";; 1 X;, Not done\r\n");
  EXPECT_EQ(ParseGiltListFile(saved).size(), 2u);
}

}  // namespace
}  // namespace veltrano::trugo
