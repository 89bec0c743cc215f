/*
 * Tests SowCardModel on files written byte by byte into a fresh folder for each test. The fixture
 * writes three sow records and the settings. Open writes the event file from a desktop list and a
 * handheld list, opens a DataFileSet on a file system that can be made to fail writes to Haen.dat,
 * and builds the model on it. Each test picks a sow with set_sow_index, loads her events and then
 * checks several things: the sorted lists, the derived status, the rows appended or rewritten, and
 * the bytes left in Haen.dat and Soer.dat. Positions are indexes into Haen.dat, with the desktop
 * rows first and the handheld rows after them.
 */
#include "handheld/sowcard/sow_card_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/day_number.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/write_fault_file_system.h"
#include "platform/base/clock.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

// A sow file of three sows (numbers 1, 2, 3), her current pen "7" for
// sow 2, and the given events.
class SowCardModelTest : public ::testing::Test {
 protected:
  // The folder is named after the running test, so tests never share files. clock_ is declared
  // before clock_guard_, so the fixed clock already exists when the guard is handed its address.
  SowCardModelTest()
      : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        clock_(LocalTime{2024, 3, 1}),
        clock_guard_(&clock_) {
    fs::create_directories(Data());
    // Soer.dat is a header built from the counts 3, 0 and 1, followed by 100-byte records, so the
    // tests read sow index 1 at byte 12 + 100.
    Bytes soer = HeaderBytes(3, 0, 1);
    for (int i = 1; i <= 3; ++i) {
      Bytes sow = SowBytes(i, std::to_string(i));
      // Every sow gets '7' at byte 44; the mating test expects a new row's pen to read "7" from
      // there.
      sow[44] = '7';
      Append(soer, sow);
    }
    WriteFile(Data() / "Soer.dat", soer);
    // Kept as a member so that a test can change single settings bytes before Open writes
    // Herdwise.dat.
    settings_ = SettingsBytes();
  }

  // Each call writes both files anew. The header carries the desktop and handheld counts, so
  // desktop rows take positions 0 to desktop.size() - 1 and handheld rows follow. The opening is
  // checked with EXPECT rather than ASSERT because this returns a reference.
  SowCardModel& Open(const std::vector<Bytes>& desktop, const std::vector<Bytes>& handheld) {
    Bytes haen = HeaderBytes(static_cast<int32_t>(desktop.size()), static_cast<int32_t>(handheld.size()), 1);
    for (const Bytes& e : desktop) Append(haen, e);
    for (const Bytes& e : handheld) Append(haen, e);
    WriteFile(Data() / "Haen.dat", haen);
    WriteFile(Data() / "Herdwise.dat", settings_);
    // Writes go through faulty_, so setting fail_haen_ makes writes to Haen.dat fail while the
    // other files are still written.
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, faulty_, prompts_);
    EXPECT_TRUE(set_->OpenDataFiles());
    model_ = std::make_unique<SowCardModel>(*set_);
    return *model_;
  }

  fs::path Data() const { return root_ / "My Documents"; }
  Bytes Haen() const { return ReadFile(Data() / "Haen.dat"); }
  Bytes Soer() const { return ReadFile(Data() / "Soer.dat"); }

  fs::path root_;
  FixedClock clock_;
  ScopedClockOverride clock_guard_;
  Bytes settings_;
  bool fail_haen_ = false;
  WriteFaultFileSystem faulty_{"Haen.dat", &fail_haen_};
  ScriptedPrompts prompts_;
  std::unique_ptr<DataFileSet> set_;
  std::unique_ptr<SowCardModel> model_;
};

TEST_F(SowCardModelTest, LoadSortsEventsIntoTheirListsAndSkipsByTheirFlags) {
  // Sow 2 owns rows 1 to 4, 6 to 8 and 10. The test expects rows 3 and 6 in main, row 4 in
  // supplementary, row 7 in medicine and row 8 in work. Rows 1 and 2 (flags 0x12 and 0x92) and row
  // 10 (kind 9) land in no list. Her status is mated on day 24, the day of row 6.
  SowCardModel& m = Open({EventBytes(1, 2, 10), EventBytes(2, 0x12, 20), EventBytes(2, 0x92, 21),
                          EventBytes(2, 0x22, 22), EventBytes(2, 6, 23), EventBytes(3, 2, 30)},
                         {EventBytes(2, 0x42, 24), EventBytes(2, 7, 25), EventBytes(2, 8, 26), EventBytes(1, 3, 11),
                          EventBytes(2, 9, 27)});
  m.set_sow_index(1);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  EXPECT_THAT(m.lists().main.positions, ElementsAre(3, 6));
  EXPECT_THAT(m.lists().supplementary.positions, ElementsAre(4));
  EXPECT_THAT(m.lists().medicine.positions, ElementsAre(7));
  EXPECT_THAT(m.lists().work.positions, ElementsAre(8));
  EXPECT_EQ(m.status(), kStatusMated);
  EXPECT_EQ(m.status_day(), 24);
  // Recomputed from the loaded lists: 8 is the highest position in them, the work row, because row
  // 10 belongs to no list.
  m.RecomputeLastPosition();
  EXPECT_EQ(m.last_position(), 8);

  // Without a page no events are read; with no sow nothing is.
  ASSERT_TRUE(m.LoadEvents(false).ok());
  EXPECT_TRUE(m.lists().all_empty());
  EXPECT_EQ(m.status(), kStatusEntered);
  m.RecomputeLastPosition();
  EXPECT_EQ(m.last_position(), -1);
  // -1 stands for no sow; LoadEvents still succeeds and leaves the status at none.
  m.set_sow_index(-1);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  EXPECT_EQ(m.status(), kStatusNone);
}

TEST_F(SowCardModelTest, NewEventsTakeTheirDefaults) {
  settings_[11] = 1;          // new matings are pregnant
  settings_[51] = 0b101;      // boars 1 and 3 carried over
  StoreLe16(&settings_[7], 1);  // piglet-loss codes 1..5
  StoreLe16(&settings_[9], 5);
  SowCardModel& m = Open({}, {});
  // The remembered texts are set after Open. The work and medicine rows take the first text as
  // their person. The mating takes boar n from text n wherever bit n - 1 of the carry-over mask is
  // set, so boar 2 stays empty.
  set_->remembered_texts() = {"Per", "B1", "B2", "B3"};
  m.set_sow_index(1);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  std::vector<int> followed;
  // Records the kinds passed to the feeding follower; the final check shows that only the mating
  // and the weaning reach it.
  m.set_feeding_follower([&](int kind, int16_t, int) { followed.push_back(kind); });

  ASSERT_TRUE(m.AppendEvent(kEventMating, 0, 0).ok());
  const EventRecord& mating = m.lists().main.rows.back();
  EXPECT_EQ(mating.kind_flags(), 0x42);
  EXPECT_EQ(mating.day(), TodayDayNumber());
  EXPECT_EQ(mating.pen(), "7");
  EXPECT_EQ(mating.boar(1), "B1");
  EXPECT_EQ(mating.boar(2), "");
  EXPECT_EQ(mating.boar(3), "B3");

  // The weaning takes its weaned count from the sow's piglets with her, so 11 is written into the
  // sow first. The nonzero day 9000 is used as given instead of today.
  SowRecord nursing = m.sow();
  nursing.set_piglets_with_sow(11);
  ASSERT_TRUE(m.WriteSow(nursing, 0).ok());
  ASSERT_TRUE(m.AppendEvent(kEventWeaning, 9000, 0).ok());
  EXPECT_EQ(m.lists().main.rows.back().weaned(), 11);
  EXPECT_EQ(m.lists().main.rows.back().day(), 9000);

  // The last argument is the work rule. The row stores it as rule 3, with rule list entered and
  // extra 1.
  ASSERT_TRUE(m.AppendEvent(kEventWorkItem, 0, 3).ok());
  const EventRecord& work = m.lists().work.rows.back();
  EXPECT_EQ(work.extra(), 1);
  EXPECT_EQ(work.rule(), 3);
  EXPECT_EQ(work.rule_list(), kStatusEntered);
  EXPECT_EQ(work.work_person(), "Per");
  ASSERT_TRUE(m.AppendEvent(kEventMedicine, 0, 0).ok());
  EXPECT_EQ(m.lists().medicine.rows.back().medicine_person(), "Per");

  // Four appends to an empty file land at positions 0 to 3, so the last position is 3 and the
  // handheld count at byte 4 of the header reads 4.
  EXPECT_EQ(m.last_position(), 3);
  EXPECT_THAT(followed, ElementsAre(kEventMating, kEventWeaning));
  const Bytes haen = Haen();
  EXPECT_EQ(Le32At(haen, 4), 4);
  // The 44 bytes after the 12-byte header are the first main row, the mating, exactly as it was
  // written.
  EXPECT_EQ(Bytes(haen.begin() + 12, haen.begin() + 56),
            Bytes(m.lists().main.rows.front().bytes().begin(), m.lists().main.rows.front().bytes().end()));
}

TEST_F(SowCardModelTest, DerivedFieldsAreWrittenIntoTheSowRecord) {
  // The farrowing carries 12 at byte 12 and 1 at byte 18. The expected piglet count of 13 at byte
  // 27 of the sow record equals their sum, with parity 1 and status farrowed on day 9100.
  Bytes farrowing = EventBytes(2, 3, 9100);
  StoreLe16(&farrowing[12], 12);
  StoreLe16(&farrowing[18], 1);
  SowCardModel& m = Open({EventBytes(2, 2, 9000), farrowing}, {});
  m.set_sow_index(1);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  CycleGridLayout layout;
  ASSERT_TRUE(m.DeriveCycle(3, &layout).ok());
  const Bytes soer = Soer();
  // Sow index 1 starts after the 12-byte header and one 100-byte record.
  const size_t at = 12 + 100;
  EXPECT_EQ(static_cast<int8_t>(soer[at + 27]), 13);
  EXPECT_EQ(soer[at + 49], 1);
  EXPECT_EQ(Le16At(soer, at + 50), kStatusFarrowed);
  EXPECT_EQ(Le16At(soer, at + 52), 9100);
  EXPECT_EQ(Le16At(soer, at + 2), 1);  // no change flag for derived fields
}

// The desktop writes each sow's records in day order; a history that is
// not (the file still sorted by sow) is taken in day order, so opening her
// card never writes a status from an old cycle over her stored one. The
// handheld's own records follow in the order they were made.
TEST_F(SowCardModelTest, ASowsDesktopHistoryIsDerivedInDayOrder) {
  Bytes farrowing = EventBytes(2, 3, 9115, KindFields({{12, 12}, {18, 1}}));
  // The partial weaning has the kind flag set and 4 at byte 12. Case two expects 9 piglets, 4
  // fewer than the 13 given by the farrowing alone.
  const Bytes partial = EventBytes(2, 4 | kEventKindFlag, 9140, KindFields({{12, 4}}));
  struct Case {
    const char* name;
    std::vector<Bytes> desktop, handheld;
    std::vector<int64_t> main_positions;  // her cycle, in the order derived
    int status, status_day, parity, piglets;
  };
  // In case one, sow 2's rows sit at positions 1 to 4 with days 9145, 9140, 9115 and 9000. Day
  // order gives 4, 3, 2, 1, and the last of them, a mating on day 9145, sets the status. Case
  // three shows that rows with equal days keep their file order. Case four shows that a handheld
  // row stays after the desktop rows whatever its day.
  const Case cases[] = {
      {"a whole cycle turned round",
       {EventBytes(1, 2, 10), EventBytes(2, 2, 9145), EventBytes(2, 4, 9140), farrowing, EventBytes(2, 2, 9000),
        EventBytes(3, 2, 30)},
       {},
       {4, 3, 2, 1},
       kStatusMated, 9145, 2, 0},
      {"a partial weaning before its farrowing",
       {partial, farrowing},
       {},
       {1, 0},
       kStatusFarrowed, 9140, 1, 9},
      {"a sound history: a weaning on the farrowing's day stays behind it",
       {EventBytes(2, 2, 9000), farrowing, EventBytes(2, 4, 9115)},
       {},
       {0, 1, 2},
       kStatusWeaned, 9115, 1, 0},
      {"the handheld's removal stays last though dated before the farrowing",
       {farrowing, EventBytes(2, 2, 9000)},
       {EventBytes(2, 5, 9100)},
       {1, 0, 2},
       kStatusRemoved, 9100, 1, 0},
  };
  const Bytes sows = Soer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The model was built on *set_, so the two are dropped in the reverse of the order Open makes
    // them.
    model_.reset();
    set_.reset();
    // A fresh set: the files the last opening made carry its generation.
    fs::remove_all(Data());
    fs::create_directories(Data());
    WriteFile(Data() / "Soer.dat", sows);
    SowCardModel& m = Open(c.desktop, c.handheld);
    // Taken before loading and deriving, so the last check shows that only Soer.dat was written.
    const Bytes events = Haen();
    m.set_sow_index(1);
    ASSERT_TRUE(m.LoadEvents(true).ok());
    EXPECT_EQ(m.lists().main.positions, c.main_positions);
    EXPECT_EQ(m.status(), c.status);
    EXPECT_EQ(m.status_day(), c.status_day);
    ASSERT_TRUE(m.DeriveCycle(3, nullptr).ok());

    const Bytes soer = Soer();
    const size_t at = 12 + 100;
    EXPECT_EQ(Le16At(soer, at + 50), c.status);
    EXPECT_EQ(Le16At(soer, at + 52), c.status_day);
    EXPECT_EQ(soer[at + 49], c.parity);
    EXPECT_EQ(static_cast<int8_t>(soer[at + 27]), c.piglets);
    EXPECT_EQ(Haen(), events);  // the file is left as the desktop wrote it
  }
}

TEST_F(SowCardModelTest, FailedWritesAreReportedAndShowNothingAsSaved) {
  SowCardModel& m = Open({EventBytes(2, 2, 10)}, {EventBytes(2, 6, 11)});
  m.set_sow_index(1);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  const Bytes before = Haen();
  fail_haen_ = true;
  // While writes fail, the append leaves the list as loaded (one main row) and the last position
  // at -1, and the failed rewrite sets no changed flag.
  EXPECT_FALSE(m.AppendEvent(kEventMating, 0, 0).ok());
  EXPECT_EQ(m.lists().main.count(), 1);
  EXPECT_EQ(m.last_position(), -1);
  EXPECT_FALSE(m.RewriteEvent(kEventMating, 0).ok());
  EXPECT_FALSE(m.lists().main.rows[0].has_flag(kEventChanged));
  fail_haen_ = false;
  EXPECT_EQ(Haen(), before);
  // With writes working again, the rewrite stores the row, and byte 2 of the first record reads
  // 0x22.
  ASSERT_TRUE(m.RewriteEvent(kEventMating, 0).ok());
  EXPECT_EQ(Haen()[12 + 2], 0x22);
  // Sow 2's only supplementary row has index 0.
  EXPECT_FALSE(m.RewriteEvent(kEventSupplementary, 3).ok());  // no such row
}

TEST_F(SowCardModelTest, RemovalAndMasterDataEditsNeedASow) {
  SowCardModel& m = Open({EventBytes(2, 3, 10)}, {});
  m.set_sow_index(-1);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  EXPECT_EQ(*m.PrepareRemoval(), -1);  // no sow: nothing is appended
  EXPECT_EQ(Le32At(Haen(), 4), 0);

  // Sow index 1's only row is a farrowing (kind 3). The master-data edit then offers neither her
  // own record nor an editable pen.
  m.set_sow_index(1);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  EXPECT_EQ(*m.PrepareRemoval(), -1);  // nursing
  EXPECT_FALSE(m.PrepareMasterDataEdit().own_record);
  EXPECT_FALSE(m.PrepareMasterDataEdit().pen_editable);

  // Sow index 2 has no rows, so a removal is appended at row 0. After deriving, the same row is
  // offered again and no second one is added.
  m.set_sow_index(2);
  ASSERT_TRUE(m.LoadEvents(true).ok());
  EXPECT_EQ(*m.PrepareRemoval(), 0);   // a removal dated today, to be edited
  EXPECT_EQ(m.lists().main.rows[0].LoadedKind(), kEventRemoval);
  ASSERT_TRUE(m.DeriveCycle(3, nullptr).ok());
  EXPECT_EQ(*m.PrepareRemoval(), 0);   // removed already: the same row again
  EXPECT_EQ(m.lists().main.count(), 1);
}

}  // namespace
}  // namespace veltrano::trugo
