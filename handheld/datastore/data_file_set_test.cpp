/*
 * Exercises DataFileSet, which opens a folder of fixed-size-record data files, checks that their
 * headers agree and raises every file's generation by one. Each test writes files through helpers
 * that build a 12-byte header: a base count at offset 0, an added count at offset 4 and the
 * generation at offset 8. It then calls OpenDataFiles and compares the prompts that
 * ScriptedPrompts recorded, the flags and tables the set exposes, and the bytes left on disk.
 * Wrappers over ForwardingFileSystem inject failed creations, failed generation writes, power cuts
 * and full devices, or log writes and flushes. A set that has opened, even unsuccessfully, is
 * closed with CloseDataFiles before the same set opens again.
 */
#include "handheld/datastore/data_file_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "handheld/datastore/day_number.h"
#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/forwarding_file_system.h"
#include "handheld/datastore/power_cut_file_system.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/testing/full_device_file_system.h"
#include "handheld/datastore/write_fault_file_system.h"
#include "platform/base/clock.h"
#include "testing/sampleherd/sample_herd.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Counts the process's open descriptors by listing /proc/self/fd, so it works only where procfs
// exists. The tests compare two counts, so a descriptor held by the listing itself appears in both
// and cancels out.
size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Fixture: each test gets its own folder named after the test, a fixed clock, and a DataFileSet
// over the real file system whose prompts are scripted and recorded.
class DataFileSetTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: clock_guard_ installs the fixed clock before set_
  // exists, and prompts_ is built before set_ takes it.
  DataFileSetTest()
      : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        clock_(LocalTime{2024, 3, 1}),
        clock_guard_(&clock_),
        set_(DeviceRoot{root_}, PosixFileSystem(), prompts_) {
    // Creates only the data folder; tests that wipe it between cases create it again themselves.
    fs::create_directories(Data());
  }

  // The local data location. In network synchronisation mode the set reads root_/Program
  // Files/Trugo instead, as the network tests show.
  fs::path Data() const { return root_ / "My Documents"; }
  void Put(std::string_view name, const Bytes& bytes) { WriteFile(Data() / std::string(name), bytes); }
  Bytes Get(std::string_view name) const { return ReadFile(Data() / std::string(name)); }
  // The header alone (of a file too large to read whole).
  Bytes Get12(std::string_view name) const {
    std::ifstream in(Data() / std::string(name), std::ios::binary);
    Bytes b(12);
    in.read(reinterpret_cast<char*>(b.data()), 12);
    return b;
  }
  // Reads the little-endian 32-bit word at header offset 8; for example, HeaderBytes(0, 0, 7)
  // gives 7 here.
  int32_t GenerationOf(std::string_view name) const { return Le32At(Get12(name), 8); }

  // Soer.dat with the given sows (all from the desktop), and a settings file.
  void PutSows(int32_t generation, const std::vector<std::string>& numbers) {
    // The base count is the number of sows and the added count is 0, so every sow counts as a
    // desktop sow. File numbers run 1, 2, ... in list order, and the opening requires each record
    // to carry its own.
    Bytes b = HeaderBytes(static_cast<int32_t>(numbers.size()), 0, generation);
    for (size_t i = 0; i < numbers.size(); ++i) Append(b, SowBytes(static_cast<int>(i + 1), numbers[i]));
    Put("Soer.dat", b);
    Put("Herdwise.dat", SettingsBytes());
  }

  // Maps each file name in the data folder, without recursing, to its bytes, so a test can prove
  // that a failed opening created, wrote and raised nothing.
  std::map<std::string, Bytes> Snapshot() const {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::directory_iterator(Data())) {
      files[entry.path().filename().string()] = ReadFile(entry.path());
    }
    return files;
  }

  fs::path root_;
  // Pins the date that day numbers are taken from, so records dated today compare equal.
  FixedClock clock_;
  ScopedClockOverride clock_guard_;
  // Records each message shown and each language asked for, and answers from a scripted list.
  ScriptedPrompts prompts_;
  DataFileSet set_;
};

TEST_F(DataFileSetTest, MatchingSetOpensAndEveryFileGetsTheNextGeneration) {
  PutSows(7, {"12", "345"});
  Bytes behand = HeaderBytes(1, 0, 7);
  PutZeros(behand, 20);
  Put("Behand.dat", behand);
  Put("BigDuSti.dat", HeaderBytes(0, 0, 3));   // not checked: any generation
  Bytes dm6000 = HeaderBytes(0, 0, 99);          // not checked either
  PutZeros(dm6000, 1280);
  Put("DM6000.dat", dm6000);

  // Prints the recorded prompts when the opening fails, since they name the file that stopped it.
  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  EXPECT_TRUE(prompts_.shown.empty());
  // After a successful local opening the set reports local data pending; the network test shows it
  // false when nothing was opened.
  EXPECT_TRUE(set_.LocalDataPending());
  for (const char* name : {"Soer.dat", "Haen.dat", "Behand.dat", "Ungdyr.dat", "BigDuSti.dat", "DM6000.dat"}) {
    EXPECT_EQ(GenerationOf(name), 8) << name;
  }
  // Missing files that are always part of the set are created with the sow
  // file's generation, which the opening then raises.
  EXPECT_EQ(Get("Haen.dat"), HeaderBytes(0, 0, 8));
  // Behand.dat's presence sets HasSowCourses. BigDuSti.dat and DM6000.dat together give the pen
  // bits 0x04 and 0x20.
  EXPECT_EQ(set_.flags().HasSowCourses, 1);
  EXPECT_EQ(set_.flags().PenFiles, 0x04 | 0x20);
  // The set fixes the opening order, not the folder listing: Behand.dat comes between Haen.dat and
  // Ungdyr.dat.
  EXPECT_THAT(set_.opened_files(),
              ElementsAre("Soer.dat", "Haen.dat", "Behand.dat", "Ungdyr.dat", "BigDuSti.dat", "DM6000.dat"));
  EXPECT_EQ(set_.sow_table().size(), 2);

  // A second start without synchronisation opens the raised set again.
  set_.CloseDataFiles();
  // Each successful opening raises the generation by one, so 8 becomes 9 without any
  // synchronisation in between.
  ASSERT_TRUE(set_.OpenDataFiles());
  EXPECT_EQ(GenerationOf("Behand.dat"), 9);
  EXPECT_EQ(GenerationOf("Soer.dat"), 9);
}

TEST_F(DataFileSetTest, FileOfAnOlderGenerationStopsTheOpeningAndChangesNothing) {
  PutSows(5, {"1"});
  Put("Haen.dat", HeaderBytes(0, 0, 5));
  Put("Behand.dat", HeaderBytes(0, 0, 4));  // left over from the set before
  const auto before = Snapshot();             // Ungdyr.dat is missing on purpose

  // Counted before opening, so the descriptors held by the failed opening can be seen.
  const size_t descriptors = OpenDescriptors();
  // Behand.dat at generation 4, against the sow file's 5, stops the opening. The first prompt
  // names the file; the second is a fixed message.
  EXPECT_FALSE(set_.OpenDataFiles());
  EXPECT_THAT(prompts_.shown, ElementsAre("Behand.dat", "rows 32"));
  EXPECT_EQ(Snapshot(), before);  // nothing created, no generation raised
  EXPECT_GT(OpenDescriptors(), descriptors);  // what was opened stays open ...
  set_.CloseDataFiles();
  EXPECT_EQ(OpenDescriptors(), descriptors);  // ... until the set is closed
}

// One row of the optional-file table: the files put beside Soer.dat, the ones expected to open,
// and the flags expected.
struct OptionalCase {
  const char* label;
  std::vector<std::string> files;
  std::vector<std::string> opened;  // besides Soer, Haen, Ungdyr
  PresenceFlags flags;
};

TEST_F(DataFileSetTest, OptionalFilesOpenOnlyWithTheFilesTheyNeed) {
  // Builds a PresenceFlags from its default values by applying each setter passed in, in order,
  // through a fold over the comma operator.
  const auto flags = [](auto&&... set) {
    PresenceFlags f;
    (set(f), ...);
    return f;
  };
  // The rows show the dependencies. Visit files open only with their station file, Bestil.dat and
  // PHaen.dat only with Polte.dat (Bestil.dat is then created), gilt courses only with gilt
  // events, and FunkiSow.dat only with FunkiPen.dat. Nedap.dat raises StationFiles from 1 to 3 and
  // MainStationKind to 2.
  const std::vector<OptionalCase> cases = {
      {"none", {}, {}, {}},
      {"visits without stations", {"Besog.dat"}, {}, {}},
      {"stations and visits", {"Trans.dat", "Besog.dat"}, {"Trans.dat", "Besog.dat"},
       flags([](PresenceFlags& f) { f.StationFiles = 1; f.MainStationKind = 1; })},
      {"Nedap after the visits", {"Trans.dat", "Besog.dat", "Nedap.dat"}, {"Trans.dat", "Besog.dat", "Nedap.dat"},
       flags([](PresenceFlags& f) { f.StationFiles = 3; f.MainStationKind = 2; })},
      {"Schauer sets no kind", {"Schauer.dat"}, {"Schauer.dat"},
       flags([](PresenceFlags& f) { f.StationFiles = 8; })},
      {"gilts create the orders", {"Polte.dat"}, {"Polte.dat", "Bestil.dat"},
       flags([](PresenceFlags& f) { f.HasGiltFiles = 1; })},
      {"orders without gilts", {"Bestil.dat", "PHaen.dat"}, {}, {}},
      {"gilt events and courses", {"Polte.dat", "PHaen.dat", "PBehand.dat"},
       {"Polte.dat", "Bestil.dat", "PHaen.dat", "PBehand.dat"},
       flags([](PresenceFlags& f) { f.HasGiltFiles = f.HasGiltEvents = f.HasGiltCourses = 1; })},
      {"gilt courses need gilt events", {"Polte.dat", "PBehand.dat"}, {"Polte.dat", "Bestil.dat"},
       flags([](PresenceFlags& f) { f.HasGiltFiles = 1; })},
      {"gilt stations and visits", {"Polte.dat", "PTrans.dat", "PBesog.dat"},
       {"Polte.dat", "Bestil.dat", "PTrans.dat", "PBesog.dat"},
       flags([](PresenceFlags& f) { f.HasGiltFiles = f.HasGiltStations = f.HasGiltVisits = 1; })},
      {"pen sets", {"StiData.dat", "SoData.dat", "StiData2.dat"}, {"StiData.dat", "SoData.dat", "StiData2.dat"},
       flags([](PresenceFlags& f) { f.PenFiles = 1; f.PenSowFiles = 1; f.HasSecondPenSet = 1; })},
      {"Funki sows need Funki pens", {"FunkiSow.dat"}, {}, {}},
      {"young stock courses", {"UBehand.dat"}, {"UBehand.dat"},
       flags([](PresenceFlags& f) { f.HasYoungStockCourses = 1; })},
  };
  for (const OptionalCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row starts from an empty folder, so files from an earlier row cannot satisfy a
    // dependency.
    fs::remove_all(Data());
    fs::create_directories(Data());
    // Everything is at generation 2, so files the opening skips stay at 2 while the opened ones go
    // to 3.
    PutSows(2, {"1"});
    for (const std::string& name : c.files) Put(name, HeaderBytes(0, 0, 2));
    ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
    // Haen.dat and Ungdyr.dat are created when missing, so every row opens them.
    std::vector<std::string> expected = {"Soer.dat", "Haen.dat", "Ungdyr.dat"};
    expected.insert(expected.end(), c.opened.begin(), c.opened.end());
    std::vector<std::string> opened = set_.opened_files();
    // Both lists are sorted because this test checks only which files opened, not their order.
    std::sort(expected.begin(), expected.end());
    std::sort(opened.begin(), opened.end());
    EXPECT_EQ(opened, expected);
    const PresenceFlags& f = set_.flags();
    EXPECT_EQ(f.StationFiles, c.flags.StationFiles);
    EXPECT_EQ(f.MainStationKind, c.flags.MainStationKind);
    EXPECT_EQ(f.PenFiles, c.flags.PenFiles);
    EXPECT_EQ(f.PenSowFiles, c.flags.PenSowFiles);
    EXPECT_EQ(f.HasSecondPenSet, c.flags.HasSecondPenSet);
    EXPECT_EQ(f.HasGiltFiles, c.flags.HasGiltFiles);
    EXPECT_EQ(f.HasGiltEvents, c.flags.HasGiltEvents);
    EXPECT_EQ(f.HasGiltCourses, c.flags.HasGiltCourses);
    EXPECT_EQ(f.HasYoungStockCourses, c.flags.HasYoungStockCourses);
    EXPECT_EQ(f.HasGiltStations, c.flags.HasGiltStations);
    EXPECT_EQ(f.HasGiltVisits, c.flags.HasGiltVisits);
    // Without Hold.dat the test mode stays -1.
    EXPECT_EQ(set_.hold().test_mode, -1);
    // Files of the set that were not opened are left alone.
    for (const std::string& name : c.files) {
      // Files the opening creates, such as Bestil.dat, are not in c.files and so are not checked
      // here.
      const bool opened_now = std::count(opened.begin(), opened.end(), name) > 0;
      EXPECT_EQ(GenerationOf(name), opened_now ? 3 : 2) << name;
    }
    // Closed before the next row deletes the folder, so no descriptors from this row remain open.
    set_.CloseDataFiles();
  }
}

TEST_F(DataFileSetTest, EventFileLongerThanItsCountsIsOfferedForRecoveryAbove1000Bytes) {
  struct Case {
    int extra;
    std::vector<int> answers;
    bool asked;
    size_t size_after;
  };
  // Three Haen.dat records of 44 bytes (base 2 plus added 1) follow the 12-byte header: 12 + 132 =
  // 144 bytes.
  const size_t expected = 12 + 3 * 44;
  // Exactly 1000 extra bytes are kept without asking. With 1001 the user is asked: OK truncates
  // the file to 144 bytes, while Cancel keeps all 1145.
  for (const Case& c : {Case{1000, {}, false, expected + 1000}, Case{1001, {kIdOk}, true, expected},
                        Case{1001, {kIdCancel}, true, expected + 1001}}) {
    SCOPED_TRACE(c.extra);
    fs::remove_all(Data());
    fs::create_directories(Data());
    PutSows(1, {"1"});
    // Base 2, added 1, and generation 1 to match the sow file.
    Bytes haen = HeaderBytes(2, 1, 1);
    PutZeros(haen, 3 * 44 + static_cast<size_t>(c.extra));
    Put("Haen.dat", haen);
    // Prompts and answers are reset for each case because the fixture's ScriptedPrompts is shared
    // across the loop.
    prompts_.shown.clear();
    prompts_.answers = c.answers;
    ASSERT_TRUE(set_.OpenDataFiles());
    if (c.asked) {
      // The prompt shows the two counts and the expected size.
      EXPECT_THAT(prompts_.shown, ElementsAre("Recover Haen.dat (2+1: 144) ?"));
    } else {
      EXPECT_TRUE(prompts_.shown.empty());
    }
    EXPECT_EQ(Get("Haen.dat").size(), c.size_after);
    set_.CloseDataFiles();
  }
}

TEST_F(DataFileSetTest, FileShorterThanItsCountsIsReportedNotRead) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // Count 3, but room for only 2 records of 44 bytes.
  Bytes short_haen = HeaderBytes(3, 0, 1);
  PutZeros(short_haen, 2 * 44);
  Bytes short_hold = HeaderBytes(2, 1, 1);  // two id series, one batch record
  // Two 14-byte id series and the 4-byte word after them, then only 500 bytes, too few for the
  // batch record.
  PutZeros(short_hold, 2 * 14 + 4 + 500);
  // A negative count is refused as well.
  Bytes negative = HeaderBytes(-1, 0, 1);
  for (const Case& c : {Case{"Haen.dat", short_haen}, Case{"Ungdyr.dat", negative}}) {
    SCOPED_TRACE(c.name);
    PutSows(1, {"1"});
    Put(c.name, c.bytes);
    prompts_.shown.clear();
    EXPECT_FALSE(set_.OpenDataFiles());
    // Each refusal shows two prompts: one naming the file, then the fixed message.
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_THAT(prompts_.shown[0], HasSubstr(c.name));
    EXPECT_EQ(prompts_.shown[1], "rows 32");
    set_.CloseDataFiles();
    // Removed so that the next case does not inherit the damaged file.
    fs::remove(Data() / c.name);
  }
  // Hold.dat counts id series in front of its batch records.
  PutSows(1, {"1"});
  // Polte.dat is put beside Hold.dat, as in the other Hold.dat test, so that Hold.dat is read.
  Put("Polte.dat", HeaderBytes(0, 0, 1));
  Put("Hold.dat", short_hold);
  prompts_.shown.clear();
  EXPECT_FALSE(set_.OpenDataFiles());
  EXPECT_THAT(prompts_.shown.at(0), HasSubstr("Hold.dat is shorter"));
  set_.CloseDataFiles();
}

TEST_F(DataFileSetTest, CountsTheFileCannotHoldAreRefusedByName) {
  struct Case {
    const char* name;
    const char* needs;  // the file this one is opened with
    Bytes bytes;
    const char* why;
  };
  // Three cells per animal at 8 bytes each give 24-byte records; two such records follow the
  // header.
  Bytes two_sows_of_three_cells = HeaderBytes(3, 0, 1);
  PutZeros(two_sows_of_three_cells, 2 * 3 * 8);
  // In each refusal the message names the file and says either that the header asks for more bytes
  // than the file holds, or that a count is negative ("damaged").
  const Case cases[] = {
      // Cells per animal: their size would overflow an int, or every read of
      // an animal's visits would take 2 GB.
      {"Besog.dat", "Trans.dat", HeaderBytes(0x10000000, 0, 1), "shorter than its header says"},
      {"Besog.dat", "Trans.dat", HeaderBytes(0x0FFFFFFF, 0, 1), "shorter than its header says"},
      {"Besog.dat", "Trans.dat", HeaderBytes(-1, 0, 1), "damaged"},
      {"PBesog.dat", "PTrans.dat", HeaderBytes(0x7FFFFFFF, 0, 1), "shorter than its header says"},
      // The young-stock file's added count is checked as well as its base count.
      {"Ungdyr.dat", nullptr, HeaderBytes(0, 0x7FFFFFFF, 1), "shorter than its header says"},
      {"Ungdyr.dat", nullptr, HeaderBytes(0, -1, 1), "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.why);
    fs::remove_all(Data());
    fs::create_directories(Data());
    PutSows(1, {"1"});
    // Visit files open only beside their station file, and the gilt station file only beside
    // Polte.dat, so the needed files are put first.
    if (c.needs != nullptr) {
      Put(c.needs, HeaderBytes(0, 0, 1));
      if (std::string_view(c.needs) == "PTrans.dat") Put("Polte.dat", HeaderBytes(0, 0, 1));
    }
    Put(c.name, c.bytes);
    prompts_.shown.clear();
    EXPECT_FALSE(set_.OpenDataFiles());
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_THAT(prompts_.shown[0], AllOf(HasSubstr(c.name), HasSubstr(c.why)));
    EXPECT_EQ(prompts_.shown[1], "rows 32");
    set_.CloseDataFiles();
  }

  // Cells that the file holds open, and the sizes follow from them.
  fs::remove_all(Data());
  fs::create_directories(Data());
  PutSows(1, {"1"});
  Put("Trans.dat", HeaderBytes(0, 0, 1));
  Put("Besog.dat", two_sows_of_three_cells);
  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  // The record size is cells times 8: 3 * 8 = 24.
  EXPECT_EQ(set_.RecordSize(DataFileId::kBesog), 24);
  // The offset is the header plus the index times the record size: 12 + 1 * 24 = 36.
  EXPECT_EQ(set_.RecordOffset(DataFileId::kBesog, 1), 36);
  set_.CloseDataFiles();

  // A file that really holds 0x10000000 cells per animal (sparse): its record
  // size is 2 GiB and no int overflows on the way.
  Put("Besog.dat", HeaderBytes(0x10000000, 0, 2));
  // Generation 2, because the opening above raised Soer.dat, Haen.dat and Ungdyr.dat to 2.
  Put("Trans.dat", HeaderBytes(0, 0, 2));
  // resize_file extends the file to the header plus one 2 GiB record without writing any data.
  fs::resize_file(Data() / "Besog.dat", 12 + (uint64_t{1} << 31));
  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  // 0x10000000 * 8 = 2^31, one more than INT32_MAX, so the size must be held in 64 bits.
  EXPECT_EQ(set_.RecordSize(DataFileId::kBesog), int64_t{1} << 31);
  // RecordOffset also computes offsets for an index beyond the records present: 12 + 3 *
  // 2147483648 = 6442450956.
  EXPECT_EQ(set_.RecordOffset(DataFileId::kBesog, 3), 12 + 3 * (int64_t{1} << 31));
  set_.CloseDataFiles();
}

TEST_F(DataFileSetTest, AnAppendPastTheLargestCountIsRefused) {
  // A young-stock file that really holds the largest number of records (a
  // sparse file, so it takes no room).
  PutSows(1, {"1"});
  // Added count INT32_MAX at offset 4; the resize below makes the file exactly that many 44-byte
  // records long.
  Put("Ungdyr.dat", HeaderBytes(0, 0x7FFFFFFF, 1));
  fs::resize_file(Data() / "Ungdyr.dat", 12 + uint64_t{0x7FFFFFFF} * 44);
  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  const Bytes record(44, 0x11);
  // One more record would take the count past INT32_MAX, so the append fails and the status names
  // the file.
  auto appended = set_.AppendRecord(DataFileId::kUngdyr, record);
  ASSERT_FALSE(appended.ok());
  EXPECT_THAT(appended.status().message(), HasSubstr("Ungdyr.dat"));
  // The failed append changes neither the in-memory count, nor the file size, nor the count word
  // on disk.
  EXPECT_EQ(set_.header(DataFileId::kUngdyr).added_count, 0x7FFFFFFF);
  EXPECT_EQ(fs::file_size(Data() / "Ungdyr.dat"), 12 + uint64_t{0x7FFFFFFF} * 44);
  EXPECT_EQ(Le32At(Get12("Ungdyr.dat"), 4), 0x7FFFFFFF);
  set_.CloseDataFiles();
  // Removed so the multi-gigabyte sparse file does not stay in the test folder.
  fs::remove(Data() / "Ungdyr.dat");
}

TEST_F(DataFileSetTest, HoldIdSeriesBeyondTheRoomOf100KeepTheirOffsets) {
  PutSows(1, {"1"});
  Put("Polte.dat", HeaderBytes(0, 0, 1));
  // 120 id series and one batch record.
  Bytes hold = HeaderBytes(120, 1, 1);
  for (int k = 0; k < 120; ++k) {
    // Each 14-byte series starts with its own index, so series k can be told apart from the
    // others.
    hold.push_back(static_cast<uint8_t>(k));
    PutZeros(hold, 13);
  }
  PutLe32(hold, 2);  // test mode
  // The batch record is filled with 0xAB, so its first byte proves where reading starts.
  Bytes batch(1016, 0xAB);
  Append(hold, batch);
  Put("Hold.dat", hold);

  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  EXPECT_EQ(set_.hold().series_count, 120);
  EXPECT_EQ(set_.hold().batch_count, 1);
  EXPECT_EQ(set_.hold().test_mode, 2);
  // Only 100 series are kept in memory, although the header counts 120.
  ASSERT_EQ(set_.hold().series.size(), 100u);
  EXPECT_EQ(set_.hold().series[99][0], 99);
  uint8_t first[4] = {};
  ASSERT_TRUE(set_.ReadRecord(DataFileId::kHold, 0, first).ok());
  EXPECT_EQ(first[0], 0xAB);
  // Offsets still count all 120 series: 12-byte header + 4-byte test mode + 14 * 120 = 1696.
  EXPECT_EQ(set_.RecordOffset(DataFileId::kHold, 0), 16 + 14 * 120);
}

TEST_F(DataFileSetTest, PenFilesGiveRecordLengthControllerNamesAndDayOffsets) {
  PutSows(4, {"1"});
  Bytes sti = HeaderBytes(2, 0, 4);  // length word below 1: 50-byte pens
  // Two pens of 50 bytes, then the controller name.
  PutZeros(sti, 100);
  const std::string name = "Stald Nord";
  sti.insert(sti.end(), name.begin(), name.end());
  Put("StiData.dat", sti);
  // SoData.dat carries the mating and weaning day offsets in its two count words: -4 and 27.
  Put("SoData.dat", HeaderBytes(-4, 27, 4));
  Bytes trans = HeaderBytes(9, 0, 4);
  Put("Trans.dat", trans);
  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  EXPECT_EQ(set_.PenRecordLength(), 50);
  // The text after the pen records is read as the first controller name.
  EXPECT_EQ(set_.ControllerName1(), "Stald Nord");
  EXPECT_EQ(set_.MatingDayOffset(), -4);  // SoData.dat's word replaces Trans.dat's
  EXPECT_EQ(set_.WeaningDayOffset(), 27);
  set_.CloseDataFiles();

  // Pen records longer than the pen screens' buffer are refused by name.
  Bytes long_pens = HeaderBytes(1, 80, 5);
  // A length word of 80 at offset 4 gives 80-byte pen records.
  PutZeros(long_pens, 80);
  Put("StiData.dat", long_pens);
  fs::remove(Data() / "SoData.dat");
  fs::remove(Data() / "Trans.dat");
  // The first opening raised the set to 5, so the rewritten sow file must carry 5 as well.
  PutSows(5, {"1"});
  prompts_.shown.clear();
  EXPECT_FALSE(set_.OpenDataFiles());
  EXPECT_THAT(prompts_.shown.at(0), HasSubstr("StiData.dat: pen records of 80 bytes"));
}

TEST_F(DataFileSetTest, AppendedSowsAreSortedInAndGetTheirSideRecords) {
  // Two desktop sows and one sow added on the handheld, whose number sorts first.
  Bytes soer = HeaderBytes(2, 1, 1);
  Append(soer, SowBytes(1, "10"));
  Append(soer, SowBytes(2, "100"));
  Append(soer, SowBytes(3, "9"));
  Put("Soer.dat", soer);
  Put("Herdwise.dat", SettingsBytes());
  Bytes sodata = HeaderBytes(0, 0, 1);
  PutZeros(sodata, 24);  // sow 1 has its record; sow 2 has none yet
  Put("SoData.dat", sodata);
  Put("StiData.dat", HeaderBytes(0, 0, 1));
  Put("BigDutch.dat", HeaderBytes(0, 0, 1));
  Put("FunkiPen.dat", HeaderBytes(0, 0, 1));
  Put("FunkiSow.dat", HeaderBytes(0, 0, 1));

  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  const SowTable& table = set_.sow_table();
  // Table order follows CompareSowNumbers, which puts 9 before 10 before 100, comparing them as
  // numbers rather than as text.
  ASSERT_EQ(table.size(), 3);
  EXPECT_EQ(table.at(0).number(), "9");
  EXPECT_EQ(table.at(1).number(), "10");
  EXPECT_EQ(table.at(2).number(), "100");
  // desktop_count matches the header's base count and inserted_count its added count.
  EXPECT_EQ(table.desktop_count(), 2);
  EXPECT_EQ(table.inserted_count(), 1);

  // Sow "9" (file number 3) got side records at index 2.
  Bytes expected_sodata = HeaderBytes(0, 0, 2);
  // The records of sows 1 and 2 (the second created as zeros), then the new record for sow file
  // number 3, which carries her number 9 as a 32-bit word at byte 6.
  PutZeros(expected_sodata, 48);
  expected_sodata.push_back(0x31);
  PutZeros(expected_sodata, 5);
  PutLe32(expected_sodata, 9);
  PutZeros(expected_sodata, 14);
  EXPECT_EQ(Get("SoData.dat"), expected_sodata);

  const Bytes bigdutch = Get("BigDutch.dat");
  // BigDutch.dat had only a header; the opening writes one 24-byte record for each sow.
  ASSERT_EQ(bigdutch.size(), 12u + 3 * 24);
  EXPECT_EQ(Le32At(bigdutch, 0), 0);  // header kept
  // Only the third record, the one for the handheld's sow, is compared.
  Bytes record(bigdutch.begin() + 12 + 48, bigdutch.end());
  Bytes want(24, 0);
  want[5] = want[11] = want[12] = 1;
  EXPECT_EQ(record, want);

  const Bytes funki = Get("FunkiSow.dat");
  // FunkiSow.dat opens because FunkiPen.dat is present, and it gets one 9-byte record for each
  // sow.
  ASSERT_EQ(funki.size(), 12u + 3 * 9);
  // The third record is a zero byte, the number right-aligned in six characters, then two 0xFF
  // bytes.
  EXPECT_EQ(std::string(funki.begin() + 12 + 18, funki.end()), std::string("\0     9\xFF\xFF", 9));
}

TEST_F(DataFileSetTest, InsertSowAndAppendWriteThrough) {
  PutSows(1, {"5", "7"});
  Put("Trans.dat", HeaderBytes(0, 0, 1));
  ASSERT_TRUE(set_.OpenDataFiles());
  SowTable& table = set_.sow_table();

  Bytes new_sow = SowBytes(3, "6");
  const SowRecord record = SowRecord::FromBytes(new_sow);
  // For a number not in the table, FindSowIndex returns where it would be inserted (1, between 5
  // and 7), and SowFound reports false.
  const int index = table.FindSowIndex("6");
  EXPECT_FALSE(table.SowFound());
  // The record goes into the file first; its index is 2 because the file already holds two
  // records.
  auto appended = set_.AppendRecord(DataFileId::kSoer, new_sow);
  ASSERT_TRUE(appended.ok());
  EXPECT_EQ(*appended, 2);
  // InsertSow then puts the sow into the table at the index found.
  ASSERT_TRUE(set_.InsertSow(index, record).ok());
  EXPECT_EQ(table.at(1).number(), "6");

  const Bytes soer = Get("Soer.dat");
  EXPECT_EQ(Le32At(soer, 4), 1);  // addedCount rewritten
  // Sow records are 100 bytes each: the two existing ones take 12 + 200.
  EXPECT_EQ(Bytes(soer.begin() + 12 + 200, soer.end()), new_sow);
  // Trans.dat had only a header and now holds three 24-byte records, one per sow file number.
  EXPECT_EQ(Get("Trans.dat").size(), 12u + 3 * 24);  // her zero station record

  // An existing side record is left as it is.
  uint8_t marker[24];
  std::fill(std::begin(marker), std::end(marker), 0x5A);
  // Index 3 is one past the three records: the place of sow file number 4's station record.
  ASSERT_TRUE(set_.WriteRecord(DataFileId::kTrans, 3, marker).ok());
  // Inserting sow file number 4 finds a record already there and leaves it unchanged.
  ASSERT_TRUE(set_.InsertSow(0, SowRecord::FromBytes(SowBytes(4, "1"))).ok());
  EXPECT_EQ(Get("Trans.dat")[12 + 3 * 24], 0x5A);
}

TEST_F(DataFileSetTest, YoungStockGetsAClearedRecordDatedToday) {
  PutSows(1, {"1"});
  Bytes ungdyr = HeaderBytes(1, 0, 1);
  PutZeros(ungdyr, 44);
  Append(ungdyr, Bytes(44, 0xEE));  // an unfinished registration behind the last
  Put("Ungdyr.dat", ungdyr);
  ASSERT_TRUE(set_.OpenDataFiles());
  const Bytes after = Get("Ungdyr.dat");
  Bytes record(after.begin() + 12 + 44, after.end());
  Bytes want(44, 0);
  // The record starts with today's day number, little-endian in two bytes; the rest is zero.
  want[0] = static_cast<uint8_t>(TodayDayNumber() & 0xFF);
  want[1] = static_cast<uint8_t>(TodayDayNumber() >> 8);
  EXPECT_EQ(record, want);
}

TEST_F(DataFileSetTest, WithoutSowFileTheUserDecides) {
  // Cancel: nothing is made.
  prompts_.answers = {kIdCancel};
  EXPECT_FALSE(set_.OpenDataFiles());
  // Without Soer.dat the user is asked first; with Cancel the folder stays empty.
  EXPECT_THAT(prompts_.shown, ElementsAre("rows 34"));
  EXPECT_THAT(prompts_.languages, ElementsAre(0));  // Danish before any settings were read
  EXPECT_TRUE(fs::is_empty(Data()));

  // OK: an empty set with generation 1, raised to 2, and default settings.
  prompts_.shown.clear();
  ASSERT_TRUE(set_.OpenDataFiles());
  EXPECT_TRUE(set_.LocalDataPending());
  EXPECT_EQ(Get("Soer.dat"), HeaderBytes(0, 0, 2));
  EXPECT_EQ(Get("Herdwise.dat").size(), 3318u);
  EXPECT_EQ(set_.sow_table().size(), 0);
}

TEST_F(DataFileSetTest, NetworkModeWithoutDataOpensNothingAndTakesTheLanguage) {
  // In network mode the set reads the program folder, which here holds only a settings file.
  set_.SetNetworkSyncMode(true);
  const fs::path program = root_ / "Program Files" / "Trugo";
  fs::create_directories(program);
  WriteFile(program / "Herdwise.dat", SettingsBytes("Ver154", 5));
  // With no Soer.dat there, the opening succeeds without opening any file or asking anything.
  ASSERT_TRUE(set_.OpenDataFiles());
  EXPECT_FALSE(set_.LocalDataPending());
  EXPECT_EQ(set_.settings().LanguageIndex, 5);
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_FALSE(set_.is_open(DataFileId::kHaen));
  // DataFilePath follows the mode; passing true asks for the local path instead.
  EXPECT_EQ(set_.DataFilePath("Soer.dat"), program / "Soer.dat");
  EXPECT_EQ(set_.DataFilePath("Soer.dat", true), Data() / "Soer.dat");
}

TEST_F(DataFileSetTest, VersionTagDecidesWhetherTheSetMayOpen) {
  struct Case {
    const char* tag;
    bool network;
    std::vector<std::string> shown;
    bool result;
  };
  // An older or unreadable tag refuses the opening with one message, a newer tag with another. In
  // network mode an older tag instead deletes the set, and the opening succeeds.
  const std::vector<Case> cases = {
      {"Ver153", false, {"rows 12 13"}, false},
      {"Ver155", false, {"rows 14 15"}, false},
      {"Abcdef", false, {"rows 12 13"}, false},
      {"Ver155", true, {"rows 14 15"}, false},
      {"Ver100", true, {"rows 12 49"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.network ? " network" : ""));
    set_.SetNetworkSyncMode(c.network);
    // Files go where the mode reads them. The folders are not wiped; each case rewrites the three
    // files.
    const fs::path folder = root_ / (c.network ? "Program Files/Trugo" : "My Documents");
    fs::create_directories(folder);
    WriteFile(folder / "Soer.dat", HeaderBytes(0, 0, 1));
    WriteFile(folder / "koder.txt", Bytes{'x'});
    WriteFile(folder / "Herdwise.dat", SettingsBytes(c.tag));
    prompts_.shown.clear();
    EXPECT_EQ(set_.OpenDataFiles(), c.result);
    EXPECT_EQ(prompts_.shown, c.shown);
    if (c.result) {  // the older set was deleted, the settings file kept
      EXPECT_FALSE(set_.LocalDataPending());
      EXPECT_FALSE(fs::exists(folder / "Soer.dat"));
      EXPECT_FALSE(fs::exists(folder / "koder.txt"));
      EXPECT_TRUE(fs::exists(folder / "Herdwise.dat"));
    }
    set_.CloseDataFiles();
  }
}

TEST_F(DataFileSetTest, DeleteKeepsTheSettingsFileAndMoveTakesTheWholeSet) {
  PutSows(1, {"1"});
  Put("koder.txt", Bytes{'1', ',', ' ', 'a'});
  Put("Trans.dat", HeaderBytes(0, 0, 1));
  Put("notes.doc", Bytes{'n'});
  ASSERT_TRUE(set_.OpenDataFiles());
  ASSERT_TRUE(set_.code_list().has_value());
  // The code list is koder.txt's text with a newline in front.
  EXPECT_EQ(*set_.code_list(), "\n1, a");
  // There is no journal file, so there is no journal list.
  EXPECT_FALSE(set_.journal_list().has_value());
  set_.CloseDataFiles();

  // What moves with the set when the synchronisation mode changes (after
  // the set was closed): not the files it does not know.
  EXPECT_THAT(set_.SetFileNames(),
              ElementsAre("Herdwise.dat", "Soer.dat", "Haen.dat", "Ungdyr.dat", "Trans.dat", "koder.txt"));

  // The set's files are moved by hand to where network mode reads them.
  const fs::path program = root_ / "Program Files" / "Trugo";
  fs::create_directories(program);
  // notes.doc is not listed, so it stays in the local folder.
  for (const std::string& name : set_.SetFileNames()) fs::rename(Data() / name, program / name);
  set_.SetNetworkSyncMode(true);
  // OLD.DAT and errors.TXT are not in SetFileNames, yet DeleteDataFiles removes them too.
  WriteFile(program / "OLD.DAT", Bytes{1});
  WriteFile(program / "errors.TXT", Bytes{1});
  set_.DeleteDataFiles();
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(program)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, std::set<std::string>{"Herdwise.dat"});
}

// The real file system with faults for one file name: its creation fails,
// or writes to its generation word fail.
class FaultyFileSystem : public ForwardingFileSystem {
 public:
  // kCreate fails Create for the named file; kGenerationWrite fails writes at offset 8 of it.
  enum class Fault { kCreate, kGenerationWrite };
  FaultyFileSystem(std::string name, Fault fault) : name_(std::move(name)), fault_(fault) {}

  // Other names, and the kGenerationWrite fault, pass through to the forwarded file system.
  Result<std::unique_ptr<RandomAccessFile>> Create(const fs::path& p) override {
    if (fault_ == Fault::kCreate && p.filename() == name_) return Status::IoError("disk full");
    return ForwardingFileSystem::Create(p);
  }

 protected:
  // Wraps only handles of the named file, and only for kGenerationWrite.
  std::unique_ptr<RandomAccessFile> Wrap(const fs::path& p, std::unique_ptr<RandomAccessFile> file) override {
    if (fault_ != Fault::kGenerationWrite || p.filename() != name_) return file;
    return std::make_unique<FailingGeneration>(std::move(file));
  }

 private:
  class FailingGeneration : public ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    // Offset 8 is the header's generation word; writes elsewhere, such as records and counts at
    // offsets 0 and 4, pass.
    Status WriteAt(uint64_t o, const void* d, size_t n) override {
      if (o == 8) return Status::IoError("write error");
      return ForwardingFile::WriteAt(o, d, n);
    }
  };

  std::string name_;
  Fault fault_;
};

TEST_F(DataFileSetTest, FileThatCannotBeCreatedEndsTheOpeningByName) {
  PutSows(1, {"1"});
  // Haen.dat is missing, so the opening must create it, and that creation fails.
  FaultyFileSystem failing("Haen.dat", FaultyFileSystem::Fault::kCreate);
  // A separate set over the faulty file system shares the fixture's prompts.
  DataFileSet set(DeviceRoot{root_}, failing, prompts_);
  EXPECT_FALSE(set.OpenDataFiles());
  EXPECT_THAT(prompts_.shown, ElementsAre("Haen.dat", "rows 32"));
  // The sow file keeps generation 1: no generation was raised.
  EXPECT_EQ(GenerationOf("Soer.dat"), 1);
}

TEST_F(DataFileSetTest, FailedGenerationWriteLeavesASetThatOpensAgain) {
  PutSows(3, {"1"});
  Put("Haen.dat", HeaderBytes(0, 0, 3));
  Put("Ungdyr.dat", HeaderBytes(0, 0, 3));
  Put("Trans.dat", HeaderBytes(0, 0, 3));
  // Trans.dat opens normally, but its generation word cannot be rewritten.
  FaultyFileSystem failing("Trans.dat", FaultyFileSystem::Fault::kGenerationWrite);
  {
    // Scoped so that the failed set is destroyed, releasing its files, before set_ opens the same
    // folder.
    DataFileSet set(DeviceRoot{root_}, failing, prompts_);
    EXPECT_FALSE(set.OpenDataFiles());
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_THAT(prompts_.shown[0], HasSubstr("write error"));
  }
  // Every checked file still carries 3 after the failure, and the next opening raises them
  // together to 4.
  for (const char* name : {"Soer.dat", "Haen.dat", "Ungdyr.dat", "Trans.dat"}) EXPECT_EQ(GenerationOf(name), 3) << name;
  ASSERT_TRUE(set_.OpenDataFiles());
  EXPECT_EQ(GenerationOf("Trans.dat"), 4);
}

TEST_F(DataFileSetTest, DesktopSowsOutOfOrderAreFoundAndTheFileIsKept) {
  // Sow 30 sits among the desktop records before 4 and 5, out of numeric order.
  PutSows(1, {"1", "2", "30", "4", "5"});
  Bytes soer = Get("Soer.dat");
  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  SowTable& table = set_.sow_table();
  for (const char* number : {"1", "2", "30", "4", "5"}) {
    const int index = table.FindSowIndex(number);
    ASSERT_TRUE(table.SowFound()) << number;
    EXPECT_EQ(table.at(index).number(), number);
  }
  // In the table, 30 sorts last but keeps file number 3.
  EXPECT_EQ(table.at(4).number(), "30");
  EXPECT_EQ(table.at(4).file_number(), 3);
  // The records lie in the file as the desktop wrote them (only the
  // generation word changed).
  soer[8] = 2;
  EXPECT_EQ(Get("Soer.dat"), soer);
}

TEST_F(DataFileSetTest, SampleHerdOpensWithEverySowFindable) {
  sampleherd::SampleHerdOptions options;
  options.root = root_;
  // 400 sows, 60 of them appended; WriteSampleHerd returns the numbers it wrote.
  options.sows = 400;
  options.appended = 60;
  options.events = 3000;
  options.seed = 7;
  auto written = sampleherd::WriteSampleHerd(options);
  ASSERT_TRUE(written.ok()) << written.status().ToString();
  ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
  SowTable& table = set_.sow_table();
  ASSERT_EQ(table.size(), 400);
  // The order is strictly ascending, so no two sows compare equal.
  for (int i = 1; i < table.size(); ++i) {
    ASSERT_LT(CompareSowNumbers(table.at(i - 1).number(), table.at(i).number()), 0) << i;
  }
  for (const std::string& number : written->sow_numbers) {
    const int index = table.FindSowIndex(number);
    ASSERT_TRUE(table.SowFound()) << number;
    EXPECT_EQ(table.at(index).number(), number);
  }
  EXPECT_EQ(set_.flags().HasGiltFiles, 1);
  EXPECT_EQ(set_.flags().MainStationKind, 1);
  EXPECT_EQ(set_.ControllerName1(), "Stald 1");
  EXPECT_EQ(GenerationOf("Haen.dat"), 2);
}

TEST_F(DataFileSetTest, ASowRecordNotAtItsOwnPlaceIsRefusedByNameAndNothingIsWritten) {
  struct Case {
    const char* label;
    std::vector<int> file_numbers;  // of records 0, 1, 2; the last one the handheld's
    const char* shown;
  };
  // Record n, counted from 1, must carry file number n; the message names the first record that
  // does not.
  const Case cases[] = {
      {"two desktop sows swapped", {2, 1, 3}, "Soer.dat: record 1 carries the sow file number 2"},
      {"a desktop sow pointing at a handheld one", {1, 3, 3}, "Soer.dat: record 2 carries the sow file number 3"},
      {"a handheld sow without a place", {1, 2, 0}, "Soer.dat: record 3 carries the sow file number 0"},
      {"a number past the file", {1, 2, 9}, "Soer.dat: record 3 carries the sow file number 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Two desktop sows and one handheld sow at generation 4, numbered 10, 11 and 12.
    Bytes soer = HeaderBytes(2, 1, 4);
    for (size_t i = 0; i < c.file_numbers.size(); ++i) {
      Append(soer, SowBytes(c.file_numbers[i], std::to_string(10 + i)));
    }
    Put("Soer.dat", soer);
    Put("Herdwise.dat", SettingsBytes());
    Put("Haen.dat", HeaderBytes(0, 0, 4));
    Put("Trans.dat", HeaderBytes(0, 0, 4));  // side file: the handheld sow has no record yet
    const auto before = Snapshot();            // Ungdyr.dat is missing on purpose
    prompts_.shown.clear();
    EXPECT_FALSE(set_.OpenDataFiles());
    ASSERT_EQ(prompts_.shown.size(), 2u);
    EXPECT_THAT(prompts_.shown[0], HasSubstr(c.shown));
    EXPECT_EQ(prompts_.shown[1], "rows 32");
    // Nothing is created or raised, as the Ungdyr.dat left missing shows.
    EXPECT_EQ(Snapshot(), before);
    set_.CloseDataFiles();
  }
}

// Starts each test from a set at generation 6. The raise note is the file kGenerationRaiseName in
// the data folder.
class GenerationRaiseTest : public DataFileSetTest {
 protected:
  GenerationRaiseTest() { PutSet(6); }
  // A set at `generation` whose opening needs no new room: the young-stock
  // file holds the record every opening rewrites.
  void PutSet(int32_t generation) {
    // Haen.dat holds one event, so the test can prove that records survive any raise.
    PutSows(generation, {"1", "2"});
    Bytes haen = HeaderBytes(1, 0, generation);
    Append(haen, EventBytes(1, 2, 9000));
    Put("Haen.dat", haen);
    Bytes ungdyr = HeaderBytes(0, 0, generation);
    PutZeros(ungdyr, 44);
    Put("Ungdyr.dat", ungdyr);
    Put("Behand.dat", HeaderBytes(0, 0, generation));
    Put("Trans.dat", HeaderBytes(0, 0, generation));
    Put("Velos.dat", HeaderBytes(0, 0, generation));
    Put("BigDuSti.dat", HeaderBytes(0, 0, 2));  // never checked
  }
  // Files whose generations must agree after each opening; BigDuSti.dat is compared separately.
  static constexpr const char* kChecked[] = {"Soer.dat",  "Haen.dat",  "Ungdyr.dat",
                                             "Behand.dat", "Trans.dat", "Velos.dat"};
  std::vector<int32_t> Generations() const {
    std::vector<int32_t> g;
    for (const char* name : kChecked) g.push_back(GenerationOf(name));
    return g;
  }
  // The note of an earlier opening, cleared and kept.
  void PutClearedNote() { Put(kGenerationRaiseName, Bytes(kGenerationRaiseSize, 0)); }
  // No raise is noted: the note is absent or cleared.
  bool NoRaiseNoted() const {
    const fs::path note = Data() / std::string(kGenerationRaiseName);
    return !fs::exists(note) || Get(kGenerationRaiseName) == Bytes(kGenerationRaiseSize, 0);
  }
};

TEST_F(GenerationRaiseTest, AnOpeningCutShortAtAnyChangeIsCompletedByTheNextOne) {
  struct Case {
    const char* label;
    int32_t generation;
    bool kept_note;
    int32_t raised_once, raised_twice;  // the generations the next start may leave
  };
  // INT32_MAX raised once wraps to INT32_MIN, and raised again to INT32_MIN + 1.
  const Case cases[] = {
      {"a first raise", 6, false, 7, 8},
      {"the note kept from an earlier opening", 6, true, 7, 8},
      {"the largest generation wraps", INT32_MAX, false, INT32_MIN, INT32_MIN + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(Data());
    fs::create_directories(Data());
    PutSet(c.generation);
    if (c.kept_note) PutClearedNote();
    // A copy of the untouched set restores the folder before each cut.
    const fs::path pristine = root_ / "pristine";
    fs::remove_all(pristine);
    fs::copy(Data(), pristine);
    int completed_at = -1;
    // Cuts at change 0, 1, 2, ... until an opening runs through without being cut; the limit of
    // 200 bounds the loop.
    for (int cut = 0; completed_at < 0; ++cut) {
      SCOPED_TRACE("power cut at change " + std::to_string(cut));
      ASSERT_LT(cut, 200);
      fs::remove_all(Data());
      fs::copy(pristine, Data());
      // cut() tells afterwards whether the power cut happened during the opening.
      PowerCutFileSystem cutting(cut);
      {
        ScriptedPrompts prompts;
        // A separate set with its own prompts, destroyed at the end of the block.
        DataFileSet killed(DeviceRoot{root_}, cutting, prompts);
        const bool opened = killed.OpenDataFiles();
        // Only an opening that was not cut must succeed; a cut one may return either way.
        if (!cutting.cut()) {
          ASSERT_TRUE(opened);
          completed_at = cut;
        }
      }
      // The next start opens the set, whatever the cut left, and every file
      // carries one generation again, one above what the set had before.
      prompts_.shown.clear();
      // The fixture's set over the real file system plays the next start.
      ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
      set_.CloseDataFiles();
      const std::vector<int32_t> g = Generations();
      EXPECT_THAT(g, ::testing::Each(g[0]));
      // The killed opening may or may not have finished its raise, so one raise or two are
      // accepted.
      EXPECT_TRUE(g[0] == c.raised_once || g[0] == c.raised_twice) << g[0];
      EXPECT_EQ(GenerationOf("BigDuSti.dat"), g[0]);
      EXPECT_TRUE(NoRaiseNoted());
      EXPECT_EQ(Le16At(Get("Haen.dat"), 12), 1);  // the records are untouched
    }
    EXPECT_GT(completed_at, 6);  // the raise itself was cut at each of its writes
  }
}

TEST_F(GenerationRaiseTest, AFullCardOpensTheSetAndTheRaiseWaitsForRoomForItsNote) {
  struct Case {
    const char* label;
    bool kept_note;
    uint64_t room;  // bytes left on the card
    int32_t generation_after;
  };
  // With the cleared note of an earlier opening on the card, the raise goes ahead even with no
  // room. A first note needs kGenerationRaiseSize bytes; with one byte fewer, the set opens
  // unraised at 6.
  const Case cases[] = {
      {"no room, the note of an earlier opening kept", true, 0, 7},
      {"no room for a first note", false, 0, 6},
      {"room for part of a first note", false, kGenerationRaiseSize - 1, 6},
      {"room for a first note", false, kGenerationRaiseSize, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(Data());
    fs::create_directories(Data());
    PutSet(6);
    if (c.kept_note) PutClearedNote();
    {
      FullDeviceFileSystem full(c.room);
      ScriptedPrompts prompts;
      DataFileSet set(DeviceRoot{root_}, full, prompts);
      ASSERT_TRUE(set.OpenDataFiles()) << ::testing::PrintToString(prompts.shown);
      // Lack of room for the note is not reported to the user.
      EXPECT_TRUE(prompts.shown.empty()) << ::testing::PrintToString(prompts.shown);
      EXPECT_EQ(set.sow_table().size(), 2);
    }
    EXPECT_THAT(Generations(), ::testing::Each(c.generation_after));
    // BigDuSti.dat stays at 2 when nothing was raised, and otherwise follows the set.
    EXPECT_EQ(GenerationOf("BigDuSti.dat"), c.generation_after == 6 ? 2 : c.generation_after);  // unchecked
    EXPECT_TRUE(NoRaiseNoted());
    // With room again the set opens and is raised as usual.
    ASSERT_TRUE(set_.OpenDataFiles()) << ::testing::PrintToString(prompts_.shown);
    set_.CloseDataFiles();
    EXPECT_THAT(Generations(), ::testing::Each(c.generation_after + 1));
  }
}

TEST_F(GenerationRaiseTest, MixedGenerationsOtherThanAnInterruptedRaiseAreStillRefused) {
  struct Case {
    const char* label;
    const char* behind;          // the file one generation behind the others
    std::optional<Bytes> note;   // a raise note left in the data location
  };
  // A note is two 32-bit words, the generation raised from and the one raised to. The accepted
  // note (5, 6) matches a set at 6 with one file left at 5.
  Bytes stale_note;
  PutLe32(stale_note, 3);
  PutLe32(stale_note, 4);
  Bytes note_of_this_raise;
  PutLe32(note_of_this_raise, 5);
  PutLe32(note_of_this_raise, 6);
  Bytes note_of_a_jump;
  PutLe32(note_of_a_jump, 5);
  PutLe32(note_of_a_jump, 7);
  // The accepted case comes last: it raises the whole set to 7, which the restore below does not
  // undo for the other files.
  const Case cases[] = {
      {"the last file copied from an older set", "Velos.dat", std::nullopt},
      {"an older file beside a note of another raise", "Velos.dat", stale_note},
      {"a note that is no raise by one", "Behand.dat", note_of_a_jump},
      {"an accepted note", "Behand.dat", note_of_this_raise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // One file is set back a generation, against 6 everywhere else.
    Put(c.behind, HeaderBytes(0, 0, 5));
    if (c.note) Put(kGenerationRaiseName, *c.note);
    prompts_.shown.clear();
    // Only the note from 5 to 6 explains a file at 5 in a set at 6.
    const bool accepted = c.note == note_of_this_raise;
    EXPECT_EQ(set_.OpenDataFiles(), accepted);
    if (accepted) {
      EXPECT_THAT(Generations(), ::testing::Each(7));
    } else {
      EXPECT_THAT(prompts_.shown, ElementsAre(c.behind, "rows 32"));
      EXPECT_EQ(GenerationOf(c.behind), 5);
      EXPECT_EQ(GenerationOf("Soer.dat"), 6);
    }
    set_.CloseDataFiles();
    // Puts the file back to 6 and drops the note for the next case.
    Put(c.behind, HeaderBytes(0, 0, 6));
    fs::remove(Data() / std::string(kGenerationRaiseName));
  }
}

TEST_F(DataFileSetTest, AFullDeviceWhileTheSetOpensIsSaidByTheFilesName) {
  // The real file system's answer to a full device.
  auto full = PosixFileSystem().OpenExisting("/dev/full");
  // /dev/full refuses every write; the real file system maps that to a status that IsDeviceFull
  // recognises.
  ASSERT_TRUE(full.ok());
  const Status refused = (*full)->WriteAt(0, "x", 1);
  EXPECT_TRUE(IsDeviceFull(refused));
  EXPECT_EQ(refused.message(), "full: the device is full");

  struct Case {
    const char* file;
    bool missing;  // the opening creates it
  };
  // Ungdyr.dat: the blank young-stock record; Trans.dat: the record of a sow
  // the handheld made; Haen.dat: created because it is missing.
  for (const Case c : {Case{"Ungdyr.dat", false}, Case{"Trans.dat", false}, Case{"Haen.dat", true}}) {
    SCOPED_TRACE(c.file);
    // Base 1, added 1: sow 2 is the handheld's.
    Bytes soer = HeaderBytes(1, 1, 1);
    Append(soer, SowBytes(1, "1"));
    Append(soer, SowBytes(2, "2"));
    Put("Soer.dat", soer);
    Put("Herdwise.dat", SettingsBytes());
    Put("Ungdyr.dat", HeaderBytes(0, 0, 1));
    Put("Trans.dat", HeaderBytes(0, 0, 1));
    if (c.missing) {
      fs::remove(Data() / c.file);
    } else {
      Put("Haen.dat", HeaderBytes(0, 0, 1));
    }
    bool device_full = true;
    WriteFaultFileSystem filling(c.file, &device_full, WriteFaultFileSystem::Fault::kDeviceFull);
    ScriptedPrompts prompts;
    DataFileSet set(DeviceRoot{root_}, filling, prompts);
    EXPECT_FALSE(set.OpenDataFiles());
    // A full device gives one prompt naming the file, without the fixed message that other
    // refusals add.
    EXPECT_THAT(prompts.shown, ElementsAre(std::string(c.file) + ": the device is full"));
    // The sow file keeps generation 1.
    EXPECT_EQ(GenerationOf("Soer.dat"), 1);
  }
}

// Records which writes and flushes reach the files.
class FlushRecordingFileSystem : public ForwardingFileSystem {
 public:
  std::vector<std::string> log;

 protected:
  // Every opened file is wrapped, so all writes and flushes land in the log.
  std::unique_ptr<RandomAccessFile> Wrap(const fs::path& p, std::unique_ptr<RandomAccessFile> file) override {
    return std::make_unique<Recording>(std::move(file), p.filename().string(), log);
  }

 private:
  class Recording : public ForwardingFile {
   public:
    // Holds a reference to the file system's log, so the file system must outlive the set's files.
    Recording(std::unique_ptr<RandomAccessFile> file, std::string name, std::vector<std::string>& log)
        : ForwardingFile(std::move(file)), name_(std::move(name)), log_(log) {}
    Status WriteAt(uint64_t o, const void* d, size_t n) override {
      log_.push_back(name_ + " write " + std::to_string(o));
      return ForwardingFile::WriteAt(o, d, n);
    }
    Status Flush() override {
      log_.push_back(name_ + " flush");
      return ForwardingFile::Flush();
    }

   private:
    std::string name_;
    std::vector<std::string>& log_;
  };
};

TEST_F(DataFileSetTest, EveryChangeIsOnTheDeviceBeforeItIsReportedDone) {
  PutSows(1, {"1"});
  Put("Haen.dat", HeaderBytes(0, 0, 1));
  // Declared before the set, so it outlives the files that log into it.
  FlushRecordingFileSystem recording;
  DataFileSet set(DeviceRoot{root_}, recording, prompts_);
  ASSERT_TRUE(set.OpenDataFiles());

  // An append: the record on the device before the count that takes it in.
  recording.log.clear();
  // Haen.dat has no records, so the new one is written at 12 and flushed before the added count at
  // offset 4 is written and flushed.
  ASSERT_TRUE(set.AppendRecord(DataFileId::kHaen, Bytes(44, 0)).ok());
  EXPECT_THAT(recording.log, ElementsAre("Haen.dat write 12", "Haen.dat flush", "Haen.dat write 4", "Haen.dat flush"));
  recording.log.clear();
  // The record of sow file number 1 sits at offset 12.
  ASSERT_TRUE(set.WriteSow(SowRecord::FromBytes(SowBytes(1, "1"))).ok());
  // Dropping the last record rewrites only the count at offset 4.
  ASSERT_TRUE(set.DropLastRecord(DataFileId::kHaen).ok());
  // The base count is the word at offset 0.
  ASSERT_TRUE(set.SetBaseCount(DataFileId::kUngdyr, 0).ok());
  EXPECT_THAT(recording.log, ElementsAre("Soer.dat write 12", "Soer.dat flush", "Haen.dat write 4", "Haen.dat flush",
                                         "Ungdyr.dat write 0", "Ungdyr.dat flush"));
  // A setting, too.
  recording.log.clear();
  ASSERT_TRUE(set.settings_file().WriteLanguageIndex(3).ok());
  // The language index lies at offset 48 of Herdwise.dat.
  EXPECT_THAT(recording.log, ElementsAre("Herdwise.dat write 48", "Herdwise.dat flush"));
}

}  // namespace
}  // namespace veltrano::trugo
