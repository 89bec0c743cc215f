/*
 * Tests GiltTakeOver against a gilt file written byte by byte into a fresh folder for each test.
 * Open writes the gilt records and the settings, opens the data set over a file system whose
 * gilt-file writes can be made to fail, and builds the take-over with scripted prompts and a pause
 * counter. Tests then call ByDyrId, ByTag, ByTextTag or Restore on an in-memory SowRecord. They
 * check the sow's fields, the status and flags bytes read back from the file, the texts shown and
 * how often the reader was paused.
 */
#include "handheld/sowcard/gilt_take_over.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "handheld/datastore/data_set_test_support.h"
#include "handheld/datastore/test_bytes.h"
#include "handheld/datastore/write_fault_file_system.h"
#include "handheld/resources/texts/text_table.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

class GiltTakeOverTest : public ::testing::Test {
 protected:
  // Each test gets its own folder named after the test, holding a sow file with one sow.
  GiltTakeOverTest() : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(Data());
    WriteFile(Data() / "Soer.dat", SowFileBytes({"1"}));
    // Kept in memory so a test can change single bytes before Open writes them.
    settings_ = SettingsBytes();
  }
  GiltTakeOver& Open(const std::vector<Bytes>& gilts) {
    // The header carries the number of gilt records that follow it.
    Bytes polte = HeaderBytes(static_cast<int32_t>(gilts.size()), 0, 1);
    for (const Bytes& g : gilts) Append(polte, g);
    WriteFile(Data() / "Polte.dat", polte);
    WriteFile(Data() / "Herdwise.dat", settings_);
    // Built over `faulty_`, so the gilt file's writes fail while `fail_` is true.
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, faulty_, set_prompts_);
    EXPECT_TRUE(set_->OpenDataFiles());
    gilts_ = std::make_unique<GiltFile>(*set_);
    prompts_.expected_caption = std::string(TableText(1, 17));  // "Polte"
    // The callback only counts, so tests can check that the reader is paused once per message when
    // a read tag started the call.
    take_ = std::make_unique<GiltTakeOver>(*gilts_, set_->settings(), prompts_, [this] { ++pauses_; });
    return *take_;
  }
  fs::path Data() const { return root_ / "My Documents"; }
  // Status and flags of gilt `i` as stored.
  std::pair<int, int> Stored(int i) const {
    const Bytes polte = ReadFile(Data() / "Polte.dat");
    // Records are 87 bytes after a 12-byte header: byte 34 is the status, byte 21 the flags. Gilt
    // 1's status is at 12 + 87 + 34 = 133.
    return {polte[12 + 87 * i + 34], polte[12 + 87 * i + 21]};
  }

  fs::path root_;
  Bytes settings_;
  bool fail_ = false;
  // Holds `fail_` by pointer, so flipping the field mid-test switches the faults on and off.
  WriteFaultFileSystem faulty_{"Polte.dat", &fail_};
  ScriptedPrompts set_prompts_;
  ScriptedPrompts prompts_;  // only "Polte"-captioned questions reach it
  int pauses_ = 0;
  std::unique_ptr<DataFileSet> set_;
  std::unique_ptr<GiltFile> gilts_;
  std::unique_ptr<GiltTakeOver> take_;
  SowRecord sow_;
};

TEST_F(GiltTakeOverTest, DyrIdTakesTheGiltsDataAndReservesIt) {
  settings_[50] = 1;  // farm from the DyrId
  GiltTakeOver& take = Open({GiltBytes("123450012345", 8500, 0, 5001)});
  ASSERT_TRUE(*take.ByDyrId(sow_, "", "123450012345"));
  EXPECT_EQ(sow_.dyr_id(), "123450012345");
  EXPECT_EQ(sow_.transponder(), 5001);
  EXPECT_EQ(sow_.birth_day(), 8500);
  EXPECT_EQ(sow_.breed(), "LY");
  EXPECT_EQ(sow_.index(), 112);
  EXPECT_EQ(sow_.ear_tag(), "E7");
  EXPECT_EQ(sow_.farm(), 12345);
  // Status 4 is what the take stores. The 0x08 flag bit stays set even after a later release, as
  // the move test shows.
  EXPECT_EQ(Stored(0), std::make_pair(4, 0x08));
}

// Typing "543" picks the second gilt and leaves the first at status 0. The farm stays 0 because
// byte 50 of the settings is left unset here.
TEST_F(GiltTakeOverTest, RunningNumberFindsTheGiltByItsFiveDigits) {
  GiltTakeOver& take = Open({GiltBytes("DK0012399", 8500), GiltBytes("DK0054321", 8500)});
  ASSERT_TRUE(*take.ByDyrId(sow_, "", "543"));
  EXPECT_EQ(sow_.dyr_id(), "DK0054321");
  EXPECT_EQ(sow_.farm(), 0);
  EXPECT_EQ(Stored(1).first, 4);
  EXPECT_EQ(Stored(0).first, 0);
}

TEST_F(GiltTakeOverTest, MovingTheTagToAnotherGiltReleasesTheFirst) {
  GiltTakeOver& take = Open({GiltBytes("DK0000001", 8500, 0, 7001), GiltBytes("DK0000002", 8500, 0, 7002)});
  ASSERT_TRUE(*take.ByTag(sow_, 0, 7001, false));
  ASSERT_TRUE(*take.ByTag(sow_, 7001, 7002, true));
  EXPECT_EQ(sow_.transponder(), 7002);
  EXPECT_EQ(sow_.dyr_id(), "DK0000002");
  // The released gilt goes back to status 0 but keeps its 0x08 flag.
  EXPECT_EQ(Stored(0), std::make_pair(0, 0x08));
  EXPECT_EQ(Stored(1), std::make_pair(4, 0x08));
  // No message was shown, so the pause callback never ran, although the second call came from the
  // reader.
  EXPECT_EQ(pauses_, 0);  // nothing was asked

  // Clearing the DyrId releases her gilt and asks nothing.
  ASSERT_TRUE(*take.ByDyrId(sow_, "DK0000002", ""));
  EXPECT_EQ(sow_.dyr_id(), "");
  EXPECT_EQ(Stored(1), std::make_pair(0, 0x08));
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(GiltTakeOverTest, RefusedGiltsChangeNothing) {
  // Each gilt fails one of the checks. The first two refusals are messages, the third is a
  // question answered here with Cancel.
  GiltTakeOver& take = Open({GiltBytes("BOAR000001", 8500, 1, 1), GiltBytes("DEAD000002", 8500, 0, 2, -1, 1),
                             GiltBytes("ORDR000003", 8500, 0, 3, 0)});
  const Bytes before = ReadFile(Data() / "Polte.dat");
  EXPECT_FALSE(*take.ByTag(sow_, 0, 1, true));
  EXPECT_FALSE(*take.ByTag(sow_, 0, 2, true));
  prompts_.answers = {kIdCancel};
  EXPECT_FALSE(*take.ByTag(sow_, 0, 3, true));
  EXPECT_THAT(prompts_.shown, ElementsAre(std::string(TableText(3, 27)), std::string(TableText(3, 28)),
                                          std::string("ORDR000003 ") + std::string(TableText(3, 29)).substr(3)));
  // One pause per message, since every call passed `from_reader` true.
  EXPECT_EQ(pauses_, 3);
  EXPECT_EQ(ReadFile(Data() / "Polte.dat"), before);
  // A refused value leaves both the file and the sow's record byte for byte as before.
  EXPECT_EQ(sow_.bytes(), SowRecord().bytes());

  // Confirmed, the ordered gilt leaves its order.
  prompts_.answers = {kIdOk};
  ASSERT_TRUE(*take.ByTag(sow_, 0, 3, false));
  const Bytes after = ReadFile(Data() / "Polte.dat");
  // The confirmed ordered gilt has its field at offset 32 set to -1, and its flags become 0x0C
  // instead of the plain 0x08.
  EXPECT_EQ(Le16At(after, 12 + 2 * 87 + 32), -1);
  EXPECT_EQ(after[12 + 2 * 87 + 21], 0x0C);
}

TEST_F(GiltTakeOverTest, UnknownValueIsKeptOnlyWhenConfirmed) {
  GiltTakeOver& take = Open({GiltBytes("DK0000001", 8500, 0, 7001)});
  // Answers are used in order: Cancel for the unknown DyrId, OK for the unknown text tag.
  prompts_.answers = {kIdCancel, kIdOk};
  EXPECT_FALSE(*take.ByDyrId(sow_, "", "12345"));
  EXPECT_EQ(sow_.dyr_id(), "");
  ASSERT_TRUE(*take.ByTextTag(sow_, "", "ABC123", false));
  EXPECT_EQ(sow_.text_transponder(), "ABC123");
  ASSERT_EQ(prompts_.shown.size(), 2u);
  // The typed value replaces the first 8 characters of the table text.
  EXPECT_EQ(prompts_.shown[0], "Lbnr 12345" + std::string(TableText(3, 20)).substr(8));
  // Tag 0 and an empty text match no gilt and are accepted without a word.
  ASSERT_TRUE(*take.ByTag(sow_, 0, 0, false));
  ASSERT_TRUE(*take.ByTextTag(sow_, "ABC123", "", false));
  EXPECT_EQ(Stored(0).first, 0);
}

TEST_F(GiltTakeOverTest, FailedGiltWriteLeavesSowAndGiltsAsTheyWere) {
  GiltTakeOver& take = Open({GiltBytes("DK0000001", 8500, 0, 7001), GiltBytes("DK0000002", 8500, 0, 7002)});
  ASSERT_TRUE(*take.ByTag(sow_, 0, 7001, false));
  const SowRecord before = sow_;
  const Bytes polte = ReadFile(Data() / "Polte.dat");
  // The move must release the first gilt and take the second. With the write failing, neither the
  // file nor the sow's record may change.
  fail_ = true;
  EXPECT_FALSE(take.ByTag(sow_, 7001, 7002, false).ok());
  fail_ = false;
  EXPECT_EQ(sow_.bytes(), before.bytes());
  EXPECT_EQ(ReadFile(Data() / "Polte.dat"), polte);
}

// The editor's copy of a new sow's record goes unstored (the card closed
// without OK): the gilts are put back as her stored record has them.
TEST_F(GiltTakeOverTest, ADroppedCopyGivesBackWhatItTookAndTakesBackWhatItReleased) {
  // One edit of the editor's copy, with the status and flags each gilt must have after Restore.
  struct Case {
    const char* name;
    bool holds_first;  // her stored record took the first gilt
    std::function<Result<bool>(GiltTakeOver&, SowRecord&)> edit;
    std::pair<int, int> first, second;  // status and flags of each afterwards
  };
  const Case cases[] = {
      {"a new sow's DyrId took a gilt", false,
       [](GiltTakeOver& t, SowRecord& copy) { return t.ByDyrId(copy, "", "DK0000001"); }, {0, 0x08}, {0, 0}},
      {"her DyrId moved to another gilt", true,
       [](GiltTakeOver& t, SowRecord& copy) { return t.ByDyrId(copy, "DK0000001", "DK0000002"); }, {4, 0x08},
       {0, 0x08}},
      {"her DyrId cleared, her tag still the gilt's", true,
       [](GiltTakeOver& t, SowRecord& copy) { return t.ByDyrId(copy, "DK0000001", ""); }, {4, 0x08}, {0, 0}},
      {"her tag moved to another gilt", true,
       [](GiltTakeOver& t, SowRecord& copy) { return t.ByTag(copy, 7001, 7002, false); }, {4, 0x08}, {0, 0x08}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset in this order because the take-over holds a reference to the gilt file and the gilt
    // file was built from the set.
    take_.reset();
    gilts_.reset();
    set_.reset();
    // Clears the files of the previous case, so each case starts from both gilts free.
    fs::remove_all(Data());
    fs::create_directories(Data());
    WriteFile(Data() / "Soer.dat", SowFileBytes({"1"}));
    GiltTakeOver& take = Open({GiltBytes("DK0000001", 8500, 0, 7001), GiltBytes("DK0000002", 8500, 0, 7002)});
    SowRecord stored;
    // When set, the stored record has taken the first gilt, so it starts at status 4.
    if (c.holds_first) ASSERT_TRUE(*take.ByDyrId(stored, "", "DK0000001"));
    SowRecord copy = stored;
    ASSERT_TRUE(*c.edit(take, copy));
    // In the first case the first gilt goes back to status 0 but keeps 0x08. The second gilt,
    // never touched there, stays at 0 and 0.
    ASSERT_TRUE(take.Restore(stored, copy, false).ok());
    EXPECT_EQ(Stored(0), c.first);
    EXPECT_EQ(Stored(1), c.second);
    // Restore must put the gilts back without asking anything.
    EXPECT_TRUE(prompts_.shown.empty());
  }
}

}  // namespace
}  // namespace veltrano::trugo
