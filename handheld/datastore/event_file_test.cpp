/*
 * Tests EventRecord's byte layout and EventFile's reads and writes against Haen.dat files built
 * byte by byte in a fresh folder per test. Each test builds the file with PutEvents and opens the
 * set with Open. It then checks results through ForEachOfAnimal or in the raw bytes, where a
 * 12-byte header precedes the 44-byte records. File work goes through a WriteFaultFileSystem that
 * makes Haen.dat writes fail while fail_writes_ is set.
 */
#include "handheld/datastore/event_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/write_fault_file_system.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using ::testing::ElementsAre;
using ::testing::Pair;
namespace fs = std::filesystem;

class EventFileTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, named after the test, with the sow file and settings file the
  // set opens beside the events.
  EventFileTest() : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(Data());
    WriteFile(Data() / "Soer.dat", SowFileBytes({"1", "2", "3"}));
    WriteFile(Data() / "Herdwise.dat", SettingsBytes());
  }

  // Haen.dat with `desktop` records counted as the desktop's, `handheld`
  // behind them.
  void PutEvents(const std::vector<Bytes>& desktop, const std::vector<Bytes>& handheld) {
    // The desktop count sits at byte 0 and the handheld count at byte 4, as the Append test reads
    // them back. The third value, 1, is at byte 8, which opening raises to 2.
    Bytes b = HeaderBytes(static_cast<int32_t>(desktop.size()), static_cast<int32_t>(handheld.size()), 1);
    for (const Bytes& e : desktop) Append(b, e);
    for (const Bytes& e : handheld) Append(b, e);
    WriteFile(Data() / "Haen.dat", b);
  }

  DataFileSet& Open() {
    // Each call builds a new set that does its file work through faulty_, so a test can switch
    // write failures on after opening.
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, faulty_, prompts_);
    EXPECT_TRUE(set_->OpenDataFiles());
    return *set_;
  }

  fs::path Data() const { return root_ / "My Documents"; }
  Bytes Haen() const { return ReadFile(Data() / "Haen.dat"); }

  // (position, day) of every record of `animal`.
  std::vector<std::pair<int64_t, int>> EventsOf(EventFile& file, int16_t animal) {
    std::vector<std::pair<int64_t, int>> seen;
    EXPECT_TRUE(file.ForEachOfAnimal(animal, [&](int64_t p, const EventRecord& e) { seen.emplace_back(p, e.day()); })
                    .ok());
    return seen;
  }

  fs::path root_;
  bool fail_writes_ = false;
  WriteFaultFileSystem faulty_{"Haen.dat", &fail_writes_};
  ScriptedPrompts prompts_;
  std::unique_ptr<DataFileSet> set_;
};

TEST_F(EventFileTest, KindFieldsSitAtTheirOffsets) {
  Bytes farrowing = EventBytes(2, 0x23, 9000);
  // Kind/flags 0x23 loads as farrowing (0x23 % 32 = 3) and carries the changed flag 0x20.
  StoreLe16(&farrowing[12], 12);
  StoreLe16(&farrowing[14], 6);
  StoreLe16(&farrowing[16], 2);
  StoreLe16(&farrowing[18], 1);
  std::copy_n("S1", 2, farrowing.begin() + 20);
  StoreLe16(&farrowing[26], 1);
  StoreLe16(&farrowing[28], 3);
  StoreLe16(&farrowing[30], 154);
  std::copy_n("K-17", 4, farrowing.begin() + 32);
  const EventRecord f = EventRecord::FromBytes(farrowing);
  EXPECT_EQ(f.LoadedKind(), kEventFarrowing);
  EXPECT_TRUE(f.has_flag(kEventChanged));
  EXPECT_EQ(f.born_alive(), 12);
  EXPECT_EQ(f.females_or_weak(), 6);
  EXPECT_EQ(f.stillborn(), 2);
  EXPECT_EQ(f.fostered(), 1);
  EXPECT_EQ(f.sat(), "S1");
  EXPECT_EQ(f.dead_females(), 1);
  EXPECT_EQ(f.weak(), 3);
  EXPECT_EQ(f.litter_weight(), 154);
  EXPECT_EQ(f.litter_id(), "K-17");

  EventRecord m;
  m.set_withdrawal_days(5);
  m.set_journal_number(70001);
  m.set_amount(-15);
  m.set_pigs(11);
  m.set_medicine_person("ANNE-MARIE");  // 10 bytes: cut to 9 and its terminator
  m.set_voucher(44);
  m.set_remark("ABCDEFGHIJ");
  const auto& b = m.bytes();
  EXPECT_EQ(b[11], 5);
  EXPECT_EQ(Le32At(Bytes(b.begin(), b.end()), 12), 70001);
  EXPECT_EQ(Le16At(Bytes(b.begin(), b.end()), 16), -15);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[20])), "ANNE-MARI");
  EXPECT_EQ(Le16At(Bytes(b.begin(), b.end()), 30), 44);
  // The 8-byte remark keeps 7 letters and a terminator, just as the 10-byte person field keeps 9.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[32]), 8), std::string("ABCDEFG\0", 8));

  EventRecord w;
  w.set_rule_list(3);
  w.set_rule(7);
  w.set_work_person("Ole");
  EXPECT_EQ(w.bytes()[11], 3);
  EXPECT_EQ(w.bytes()[12], 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&w.bytes()[14])), "Ole");
}

TEST_F(EventFileTest, KindOfALoadSkipsDeletedAndTopBitRecords) {
  // Taken as signed bytes modulo 32, 0x12 gives 18 and 0x92 (-110) gives -14, while 0x22 and 0x42
  // give 2. So only the changed and kind-flag records load as matings.
  for (auto [flags, kind] : std::vector<std::pair<int, int>>{{0x12, -14}, {0x92, -14}, {0x22, 2}, {0x42, 2}}) {
    const EventRecord e = EventRecord::FromBytes(EventBytes(1, flags, 1));
    EXPECT_EQ(e.LoadedKind() == 2, kind == 2) << flags;
  }
  // The editor's modulo 16 sees through the deleted flag: 0x12 % 16 = 2.
  EXPECT_EQ(EventRecord::FromBytes(EventBytes(1, 0x12, 1)).EditedKind(), 2);
}

TEST_F(EventFileTest, AnAnimalsEventsComeFromTheDesktopRunAndTheHandheldsRecords) {
  // Desktop animals 1,2,2,2,3 are sorted. The handheld animals 3,2,1 are not, and they are found
  // by the scan of positions 5 to 7.
  PutEvents({EventBytes(1, 2, 10), EventBytes(2, 2, 20), EventBytes(2, 3, 21), EventBytes(2, 4, 22),
             EventBytes(3, 2, 30)},
            {EventBytes(3, 6, 31), EventBytes(2, 5, 23), EventBytes(1, 7, 11)});
  DataFileSet& set = Open();
  EXPECT_TRUE(set.desktop_event_order(DataFileId::kHaen).sorted());
  EventFile file(set, DataFileId::kHaen);
  EXPECT_THAT(EventsOf(file, 2), ElementsAre(Pair(1, 20), Pair(2, 21), Pair(3, 22), Pair(6, 23)));
  EXPECT_THAT(EventsOf(file, 1), ElementsAre(Pair(0, 10), Pair(7, 11)));
  EXPECT_THAT(EventsOf(file, 3), ElementsAre(Pair(4, 30), Pair(5, 31)));
  EXPECT_THAT(EventsOf(file, 9), ElementsAre());
}

TEST_F(EventFileTest, AnUnsortedDesktopPartStillGivesEveryAnimalHerWholeHistoryInFileOrder) {
  // Animal 2's records lie on both sides of animal 1's and 3's: a binary
  // search on the animal would find one run of hers and miss the others.
  PutEvents({EventBytes(2, 2, 20), EventBytes(1, 2, 10), EventBytes(3, 2, 30), EventBytes(2, 3, 21),
             EventBytes(1, 3, 11), EventBytes(2, 4, 22), EventBytes(3, 3, 31)},
            {EventBytes(2, 5, 23)});
  // The bytes before opening are kept to show that indexing leaves the file untouched.
  const Bytes before = Haen();
  DataFileSet& set = Open();
  EXPECT_FALSE(set.desktop_event_order(DataFileId::kHaen).sorted());
  EventFile file(set, DataFileId::kHaen);
  // Desktop animals 2,1,3,2,1,2,3 drop at the 1 after the 2, so the set indexes them. Animal 2's
  // entries give positions 0, 3 and 5, and the handheld scan adds 7.
  EXPECT_THAT(EventsOf(file, 2), ElementsAre(Pair(0, 20), Pair(3, 21), Pair(5, 22), Pair(7, 23)));
  EXPECT_THAT(EventsOf(file, 1), ElementsAre(Pair(1, 10), Pair(4, 11)));
  EXPECT_THAT(EventsOf(file, 3), ElementsAre(Pair(2, 30), Pair(6, 31)));
  EXPECT_THAT(EventsOf(file, 9), ElementsAre());
  // The file is left as the desktop wrote it (the opening raised only the
  // generation word).
  Bytes expected = before;
  expected[8] = 2;
  EXPECT_EQ(Haen(), expected);
}

TEST_F(EventFileTest, ASowWithOnlyHandheldRecordsIsFound) {
  // The search over the single desktop record (animal 1) ends at position 1, past the desktop
  // part. So animal 3 is found only by the handheld scan.
  PutEvents({EventBytes(1, 2, 10)}, {EventBytes(3, 2, 40), EventBytes(3, 3, 41)});
  EventFile file(Open(), DataFileId::kHaen);
  EXPECT_THAT(EventsOf(file, 3), ElementsAre(Pair(1, 40), Pair(2, 41)));
}

TEST_F(EventFileTest, AppendRewriteAndDeleteWriteThrough) {
  PutEvents({EventBytes(1, 2, 10), EventBytes(2, 2, 20)}, {EventBytes(2, 6, 21)});
  EventFile file(Open(), DataFileId::kHaen);

  EventRecord made = EventRecord::FromBytes(EventBytes(2, 7, 22));
  Result<int64_t> position = file.Append(made);
  ASSERT_TRUE(position.ok());
  // With 2 desktop records and 1 handheld record, the append lands at position 3 and the handheld
  // count rises from 1 to 2.
  EXPECT_EQ(*position, 3);
  Bytes haen = Haen();
  EXPECT_EQ(Le32At(haen, 0), 2);
  EXPECT_EQ(Le32At(haen, 4), 2);
  EXPECT_EQ(Bytes(haen.begin() + 12 + 3 * 44, haen.end()), EventBytes(2, 7, 22));

  // A desktop record keeps its position and gains the changed flag.
  EventRecord desktop = EventRecord::FromBytes(EventBytes(1, 2, 10));
  ASSERT_TRUE(file.Rewrite(0, desktop).ok());
  EXPECT_EQ(Haen()[12 + 2], 0x22);
  EXPECT_TRUE(desktop.has_flag(kEventChanged));

  // An earlier handheld record is flagged in place; the last one is dropped.
  EventRecord earlier = EventRecord::FromBytes(EventBytes(2, 6, 21));
  ASSERT_TRUE(file.Delete(2, earlier).ok());
  // Position 2 is a handheld record but not the last one, so it is rewritten: 6 | 0x10 = 0x16, and
  // the count stays 2.
  EXPECT_EQ(Haen()[12 + 2 * 44 + 2], 0x16);
  EXPECT_EQ(Le32At(Haen(), 4), 2);
  ASSERT_TRUE(file.Delete(3, made).ok());
  // Position 3 is the last handheld record, so the count drops to 1 instead of the record being
  // rewritten.
  EXPECT_EQ(Le32At(Haen(), 4), 1);
  EXPECT_EQ(Haen()[12 + 3 * 44 + 2], 7);  // left as it was behind the counted records
  // The flagged record at position 2 is still visited; only the dropped one at position 3 is gone.
  EXPECT_THAT(EventsOf(file, 2), ElementsAre(Pair(1, 20), Pair(2, 21)));

  // The next append takes the dropped record's place.
  ASSERT_EQ(*file.Append(EventRecord::FromBytes(EventBytes(2, 8, 25))), 3);

  // A desktop record is never dropped, even when the handheld has none.
  EventRecord last_desktop = EventRecord::FromBytes(EventBytes(2, 2, 20));
  // Position 1 is below base_count 2, so the rewrite path sets 0x10 on kind 2.
  ASSERT_TRUE(file.Delete(1, last_desktop).ok());
  EXPECT_EQ(Haen()[12 + 44 + 2], 0x12);
}

TEST_F(EventFileTest, PositionsOutsideTheFileAreReportedAndWriteNothing) {
  PutEvents({EventBytes(1, 2, 10)}, {EventBytes(1, 3, 11)});
  EventFile file(Open(), DataFileId::kHaen);
  const Bytes before = Haen();
  EventRecord e = EventRecord::FromBytes(EventBytes(1, 2, 10));
  Status rewrite = file.Rewrite(2, e);
  // With two records in all, position 2 is one past the end; the message carries it with base 1
  // and added 1.
  EXPECT_EQ(rewrite.message(), "Ret pos: 2, 1, 1");
  Status erase = file.Delete(-1, e);
  EXPECT_EQ(erase.message(), "Slet pos: -1, 1, 1");
  EXPECT_EQ(Haen(), before);
  EXPECT_EQ(e.kind_flags(), 2);
}

TEST_F(EventFileTest, FailedWritesLeaveCountsAndRecordsAsTheyWere) {
  PutEvents({EventBytes(1, 2, 10)}, {EventBytes(1, 3, 11)});
  EventFile file(Open(), DataFileId::kHaen);
  const Bytes before = Haen();
  fail_writes_ = true;
  EXPECT_FALSE(file.Append(EventRecord::FromBytes(EventBytes(1, 4, 12))).ok());
  EXPECT_EQ(file.added_count(), 1);
  EventRecord desktop = EventRecord::FromBytes(EventBytes(1, 2, 10));
  EXPECT_FALSE(file.Rewrite(0, desktop).ok());
  EXPECT_FALSE(desktop.has_flag(kEventChanged));
  EventRecord last = EventRecord::FromBytes(EventBytes(1, 3, 11));
  // Position 1 is the last handheld record, so this takes the drop path, whose failure must also
  // leave the flag off.
  EXPECT_FALSE(file.Delete(1, last).ok());
  EXPECT_FALSE(last.has_flag(kEventDeleted));
  EXPECT_EQ(file.added_count(), 1);
  fail_writes_ = false;
  EXPECT_EQ(Haen(), before);
}

}  // namespace
}  // namespace veltrano::trugo
