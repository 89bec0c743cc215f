/*
 * Builds in-memory pen files whose records are filler bytes except for the pen number. The tests
 * check that each pen file is searched on its own key offset and finds every pen at its index,
 * that numbers which are not there give not-found without an error, that an empty or absent file
 * gives not-found without a read, and that a record cut short is corruption.
 */
#include "handheld/feeding/pens/pen_lookup.h"

#include <gtest/gtest.h>

#include "handheld/feeding/common/memory_record_files.h"
#include "platform/base/byte_order.h"

namespace veltrano::trugo {
namespace {

// The 0xAA filler means that only the two key bytes can make a record match.
std::vector<std::vector<uint8_t>> PenRecords(int size, int key_offset, std::initializer_list<int16_t> pens) {
  std::vector<std::vector<uint8_t>> records;
  for (int16_t pen : pens) {
    std::vector<uint8_t> r(static_cast<size_t>(size), 0xAA);
    StoreLe16(r.data() + key_offset, pen);
    records.push_back(r);
  }
  return records;
}

TEST(PenLookup, EveryPenFileIsSearchedOnItsOwnKey) {
  struct Case {
    PenFile pen_file;
    DataFileId id;
    int size;
    int key_offset;
  };
  // Each record length leaves room for the key, for example 31 bytes with the key at 23 for the
  // BigDutchman file.
  const Case cases[] = {
      {PenFile::kDm5020, DataFileId::kStiData, 50, 48},  {PenFile::kBigDutchman, DataFileId::kBigDuSti, 31, 23},
      {PenFile::kSchauer, DataFileId::kSchauerP, 24, 2}, {PenFile::kPellon, DataFileId::kPellonP, 20, 4},
      {PenFile::kDm6000, DataFileId::kDm6000, 60, 4},    {PenFile::kFunki, DataFileId::kFunkiPen, 91, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.id));
    MemoryRecordFiles files;
    // The pens are in ascending signed order, with a negative one first, as the binary search
    // needs.
    files.AddFile(c.id, c.size, PenRecords(c.size, c.key_offset, {-5, 1, 3, 8, 12, 40, 300}));
    for (int k = 0; k < 7; ++k) {
      const int16_t pen = std::vector<int16_t>{-5, 1, 3, 8, 12, 40, 300}[static_cast<size_t>(k)];
      auto found = FindPen(files, c.pen_file, pen);
      ASSERT_TRUE(found.ok());
      EXPECT_EQ(found->index, k);
      EXPECT_EQ(LoadLe16(found->record.data() + c.key_offset), pen);
    }
    // The missing numbers lie below the first pen, between pens, and above the last.
    for (int16_t missing : {-6, 0, 2, 13, 301}) {
      auto found = FindPen(files, c.pen_file, missing);
      ASSERT_TRUE(found.ok());
      EXPECT_FALSE(found->found()) << missing;
    }
  }
}

TEST(PenLookup, AnEmptyOrAbsentPenFileIsNotRead) {
  MemoryRecordFiles files;
  // A file with no records has a base count of 0, so the search never reads it.
  files.AddFile(DataFileId::kFunkiPen, 91, {});
  auto found = FindFunkiPen(files, 1);
  ASSERT_TRUE(found.ok());
  EXPECT_FALSE(found->found());
  EXPECT_EQ(files.reads(), 0);
  // A Schauer file was never added here, and looking in it is still not-found rather than an
  // error.
  auto absent = FindSchauerPen(files, 1);
  ASSERT_TRUE(absent.ok());
  EXPECT_FALSE(absent->found());
}

TEST(PenLookup, ARecordCutShortIsAnError) {
  MemoryRecordFiles files;
  files.AddFile(DataFileId::kPellonP, 20, PenRecords(20, 4, {1, 2, 3}));
  // Forty-five bytes leave two whole 20-byte records and 5 bytes of the third, so reading the
  // third comes back short.
  files.file(DataFileId::kPellonP).bytes.resize(45);  // the third record is cut
  EXPECT_EQ(FindPellonPen(files, 3).status().kind(), StatusKind::kCorruption);
}

}  // namespace
}  // namespace veltrano::trugo
