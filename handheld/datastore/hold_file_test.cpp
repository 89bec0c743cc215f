/*
 * Checks how animal ids step on, how Hold.dat's id series and batch records are rewritten in place
 * and appended, and how an animal is removed from a batch record. The Hold.dat bytes are built by
 * the fixture and opened through a DataFileSet.
 */
#include "handheld/datastore/hold_file.h"

#include <gtest/gtest.h>

#include "handheld/datastore/testing/register_files_fixture.h"

namespace veltrano::trugo {
namespace {

using namespace veltrano::trugo::testing;

TEST(AnimalIdTest, NextIdKeepsPrefixAndYearAndStopsAtTheTop) {
  struct Case {
    const char* id;
    std::optional<std::string> next;
  };
  // 12300999 splits into prefix 1 and 2300999, which is running number 23009 and year 99, so the
  // next id is 12301099. DK12345A5 fails because A is not a digit.
  const Case cases[] = {{"DK1230004525", "DK1230004625"},  // running number 45 -> 46, year 25
                        {"12300999", "12301099"},
                        {"DK9999925", std::nullopt},        // 99999: no wrap to 00000
                        {"1234567", std::nullopt},          // 7 characters: no prefix
                        {"DK12345A5", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(NextAnimalId(c.id), c.next) << c.id;
}

class HoldFileTest : public RegisterFilesTest {};

TEST_F(HoldFileTest, SeriesAreRewrittenInPlaceAndBadIndexesWriteNothing) {
  RegisterFiles files;
  files.hold = HoldBytes({"-DK1230004525", "DK7770000125"}, 2, {BatchBytes(2, 0, "LY", 42)});
  DataFileSet& set = Open(files);
  HoldFile hold(set);
  ASSERT_TRUE(hold.present());
  EXPECT_EQ(hold.test_mode(), 2);
  EXPECT_EQ(hold.Series(0), "-DK1230004525");
  ASSERT_TRUE(hold.SetSeries(1, "DK7770000225").ok());
  const Bytes before = File("Hold.dat");
  // Index 2 equals the series count and 127 lies far past it. Each must fail before the set
  // writes, so the file bytes stay as they were.
  for (int bad : {-1, 2, 127}) EXPECT_FALSE(hold.SetSeries(bad, "X").ok()) << bad;
  EXPECT_EQ(File("Hold.dat"), before);
  // The test expects series 1 at offset 12 + 14, after a 12-byte header and the 14-byte series 0.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&before[12 + 14]), 12), "DK7770000225");
  EXPECT_EQ(hold.Series(5), "");
}

TEST_F(HoldFileTest, AppendWritesTheRecordThenTheBatchCount) {
  RegisterFiles files;
  files.hold = HoldBytes({"A0000125"}, 1, {BatchBytes(3, 1, "DD", 7)});
  DataFileSet& set = Open(files);
  HoldFile hold(set);
  BatchRecord r;
  r.set_state(kBatchOpen);
  r.set_batch_id(101231052);
  Result<int64_t> index = hold.Append(r);
  ASSERT_TRUE(index.ok());
  EXPECT_EQ(*index, 1);
  const Bytes bytes = File("Hold.dat");
  // Offset 4 holds the batch count, which the append raises from 1 to 2.
  EXPECT_EQ(Le32At(bytes, 4), 2);
  EXPECT_EQ(bytes.size(), size_t{12 + 14 + 4 + 2 * 1016});
  // The appended record starts at 30 + 1016, and its batch id is expected 10 bytes into it.
  EXPECT_EQ(Le32At(bytes, 30 + 1016 + 10), 101231052);
  std::vector<int32_t> ids;
  ASSERT_TRUE(hold.ForEach([&](int64_t, const BatchRecord& b) {
    ids.push_back(b.batch_id());
    return true;
  }).ok());
  EXPECT_EQ(ids, (std::vector<int32_t>{7, 101231052}));
}

TEST(BatchRecordTest, RemovingAnAnimalMovesTheOthersUpAndClearsTheLast) {
  BatchRecord r;
  for (int i = 0; i < 3; ++i) r.set_animal(i, {"ID" + std::to_string(i), static_cast<int16_t>(30 + i), 100, 50});
  r.set_animal_count(3);
  r.RemoveAnimal(0);
  EXPECT_EQ(r.animal_count(), 2);
  EXPECT_EQ(r.animal(0).dyr_id, "ID1");
  EXPECT_EQ(r.animal(1).weight, 32);
  EXPECT_EQ(r.animal(2).dyr_id, "");
  // Setting 900 reads back as 50, the number of animal entries a record holds.
  r.set_animal_count(900);  // damaged: never past the entries
  EXPECT_EQ(r.animal_count(), 50);
}

}  // namespace
}  // namespace veltrano::trugo
