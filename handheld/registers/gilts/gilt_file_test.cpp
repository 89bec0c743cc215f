/*
 * Tests GiltFile on data folders built fresh for each test. The fixture writes a sow file,
 * settings, a Polte.dat of the given gilt records and a PHaen.dat with the given number of events.
 * It then opens them through a DataFileSet whose file system fails writes to Polte.dat while fail_
 * is set. The tests cover the number helpers, the id search, whole-record writes and appending and
 * deleting events.
 */
#include "handheld/registers/gilts/gilt_file.h"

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

class GiltFileTest : public ::testing::Test {
 protected:
  // Each test gets its own folder, named after the test.
  GiltFileTest() : root_(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    fs::create_directories(Data());
    WriteFile(Data() / "Soer.dat", SowFileBytes({"1"}));
    WriteFile(Data() / "Herdwise.dat", SettingsBytes());
  }
  GiltFile& Open(const std::vector<Bytes>& gilts, int events = 0) {
    Bytes polte = HeaderBytes(static_cast<int32_t>(gilts.size()), 0, 1);
    for (const Bytes& g : gilts) Append(polte, g);
    WriteFile(Data() / "Polte.dat", polte);
    Bytes phaen = HeaderBytes(events, 0, 1);
    for (int i = 0; i < events; ++i) {
      // Each seeded event is 44 bytes, with animal i at offset 0 and kind 6 at byte 2, so event i
      // belongs to gilt i.
      Bytes e(44, 0);
      StoreLe16(&e[0], static_cast<int16_t>(i));
      e[2] = 6;
      Append(phaen, e);
    }
    WriteFile(Data() / "PHaen.dat", phaen);
    set_ = std::make_unique<DataFileSet>(DeviceRoot{root_}, faulty_, prompts_);
    EXPECT_TRUE(set_->OpenDataFiles());
    gilts_ = std::make_unique<GiltFile>(*set_);
    return *gilts_;
  }
  fs::path Data() const { return root_ / "My Documents"; }

  fs::path root_;
  bool fail_ = false;
  // Writes to Polte.dat fail while fail_ is true.
  WriteFaultFileSystem faulty_{"Polte.dat", &fail_};
  ScriptedPrompts prompts_;
  std::unique_ptr<DataFileSet> set_;
  std::unique_ptr<GiltFile> gilts_;
};

TEST(GiltNumbersTest, RunningNumbersAndTypedTransponders) {
  EXPECT_EQ(GiltLbnr("DK1234512345"), 45123);  // the five before the last two
  EXPECT_EQ(GiltLbnr("DK0001234567"), 12345);
  EXPECT_EQ(GiltLbnr("1234599"), 12345);
  EXPECT_EQ(GiltLbnr("123459"), -1);  // shorter than 7

  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // "199999-9999" is the largest dash form, giving -(199999 * 10000 + 9999) = -1999999999;
  // "2147483648" is one past the 32-bit maximum.
  const Case cases[] = {{"4711", 4711},           {"12-34", -120034},        {"199999-9999", -1999999999},
                        {"200000-1", std::nullopt}, {"1-10000", std::nullopt}, {"0", std::nullopt},
                        {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(GiltTransponderFromText(c.text), c.value) << c.text;
}

TEST_F(GiltFileTest, SearchByIdTextOrRunningNumber) {
  // By running number, gilts 0, 2 and 3 give 123 (births 8000, 8100 and 8100), gilt 1 gives 11123,
  // gilt 4 gives 1234, and gilt 5 has too few characters to have one.
  GiltFile& gilts = Open({GiltBytes("DK0012345", 8000), GiltBytes("DK1112345", 8100), GiltBytes("SE0012345", 8100),
                          GiltBytes("NO0012377", 8100), GiltBytes("DK0123456", 7000), GiltBytes("123450", 9000)});
  EXPECT_EQ(*gilts.FindByIdText("DK1112345"), 1);
  EXPECT_EQ(*gilts.FindByIdText("123456"), -1);    // 6 characters: an id, never a running number
  EXPECT_EQ(*gilts.FindByIdText("123450"), 5);
  EXPECT_EQ(*gilts.FindByIdText("123"), 2);        // the later born; equal birth days: the first
  EXPECT_EQ(*gilts.FindByIdText("1234"), 4);
  EXPECT_EQ(*gilts.FindByIdText(""), -1);
  // "999" matches no gilt's running number.
  EXPECT_EQ(*gilts.FindByIdText("999"), -1);
  // A negative number is refused before any search.
  EXPECT_EQ(*gilts.FindByIdText("-1"), -1);  // "123450" has no running number
}

TEST_F(GiltFileTest, RecordsAreWrittenWholeAndOnlyWithinTheFile) {
  GiltFile& gilts = Open({GiltBytes("A", 1), GiltBytes("B", 2)});
  Result<GiltRecord> g = gilts.Read(1);
  ASSERT_TRUE(g.ok());
  EXPECT_EQ(g->dyr_id(), "B");
  EXPECT_EQ(g->birth_day(), 2);
  GiltRecord changed = *g;
  changed.add_flags(kGiltStatusChanged);
  changed.set_status(kGiltTransferred);
  ASSERT_TRUE(gilts.Write(1, changed).ok());
  Bytes expected = GiltBytes("B", 2, 0, 0, -1, 4);
  expected[21] = 0x08;
  const Bytes polte = ReadFile(Data() / "Polte.dat");
  // The offset 12 + 87 skips the 12-byte header and gilt 0's 87-byte record.
  EXPECT_EQ(Bytes(polte.begin() + 12 + 87, polte.end()), expected);  // byte 1 kept as the desktop wrote it

  EXPECT_FALSE(gilts.Read(2).ok());
  EXPECT_FALSE(gilts.Read(-1).ok());
  EXPECT_FALSE(gilts.Write(2, changed).ok());
  // With the fault on, the failed write comes back as a status that is not ok.
  fail_ = true;
  EXPECT_FALSE(gilts.Write(0, changed).ok());
}

TEST_F(GiltFileTest, GiltEventsAppendAndDropLikeTheSowsEvents) {
  GiltFile& gilts = Open({GiltBytes("A", 1), GiltBytes("B", 2)}, 2);
  set_->remembered_texts().LastPerson = "Kim";
  Result<int64_t> position = gilts.AppendEvent(1, kEventMedicine, 500);
  ASSERT_TRUE(position.ok());
  // The two seeded events hold positions 0 and 1, so the new one lands at 2.
  EXPECT_EQ(*position, 2);
  std::vector<std::pair<int64_t, int>> seen;
  ASSERT_TRUE(gilts.ForEachEvent(1, [&](int64_t p, const EventRecord& e) { seen.emplace_back(p, e.LoadedKind()); }).ok());
  // Gilt 1 sees its seeded event at position 1 with kind 6 and the new one at position 2 with
  // LoadedKind 7.
  EXPECT_THAT(seen, ElementsAre(Pair(1, 6), Pair(2, 7)));
  const Bytes phaen = ReadFile(Data() / "PHaen.dat");
  // Byte 20 of the third event, past the header and two 44-byte events, holds the remembered
  // person.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&phaen[12 + 2 * 44 + 20])), "Kim");

  EventRecord added = EventRecord::FromBytes(std::span<const uint8_t>(phaen).subspan(12 + 2 * 44, 44));
  ASSERT_TRUE(gilts.DeleteEvent(2, added).ok());
  EXPECT_EQ(Le32At(ReadFile(Data() / "PHaen.dat"), 4), 0);
  // Index 2 is past the two gilts, so nothing is appended.
  EXPECT_FALSE(gilts.AppendEvent(2, kEventMedicine, 0).ok());  // no such gilt
}

}  // namespace
}  // namespace veltrano::trugo
