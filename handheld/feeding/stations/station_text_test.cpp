/*
 * Tests the text conversions of coded fields, typed numbers and feed values, and the decoding of
 * visit cells read through in-memory record files.
 */
#include "handheld/feeding/stations/station_text.h"

#include <gtest/gtest.h>

#include "handheld/feeding/common/memory_record_files.h"
#include "handheld/feeding/stations/visit_cell.h"

namespace veltrano::trugo {
namespace {

TEST(StationText, CodedFields) {
  struct Score {
    const char* typed;
    uint8_t stored;
    const char* shown;
  };
  for (const Score& c :
       {Score{"n", 1, "N"}, Score{"N", 1, "N"}, Score{"f", 0, "F"}, Score{"x", 2, "T"}, Score{"", 2, "T"}}) {
    EXPECT_EQ(ParseNedapScore(c.typed), c.stored) << c.typed;
    EXPECT_EQ(FormatNedapScore(ParseNedapScore(c.typed)), c.shown) << c.typed;
  }
  struct Condition {
    const char* typed;
    int16_t stored;
  };
  for (const Condition& c : {Condition{"uf", 4}, Condition{"UT", 0}, Condition{"t", 1}, Condition{"N", 2},
                             Condition{"3", 3}, Condition{"7", 2}, Condition{"x", 2}, Condition{"f", 3}}) {
    EXPECT_EQ(ParseVelosCondition(c.typed), c.stored) << c.typed;
  }
  EXPECT_EQ(FormatVelosCondition(4), "UF");
  EXPECT_EQ(FormatVelosCondition(9), "9");

  EXPECT_EQ(ParseBigDutchmanS("2", 0), 2);
  // "5" is not a valid value, so the current 1 is kept.
  EXPECT_EQ(ParseBigDutchmanS("5", 1), 1);
  EXPECT_EQ(ParseBigDutchmanS("", 3), 3);
  EXPECT_EQ(FormatBigDutchmanS(7), "*");
  EXPECT_EQ(FormatBigDutchmanS(3), "3");
}

TEST(StationText, NumbersAndFeedValues) {
  EXPECT_EQ(ParseTypedNumber("55"), 55);
  EXPECT_EQ(ParseTypedNumber("-3x"), -3);
  EXPECT_EQ(ParseTypedNumber(""), 0);
  EXPECT_EQ(ParseTypedNumber("abc"), 0);
  EXPECT_EQ(ParseTypedNumber("99999999999"), 2147483647);

  EXPECT_EQ(FormatRation(9.5f), "9.50");
  EXPECT_EQ(FormatRation(10.0f), "10.0");
  EXPECT_EQ(ParseRation("-1,5"), 0.0f);
  EXPECT_EQ(ParseRation("2,25"), 2.25f);

  // 2,37 is cut, not rounded, to 23 tenths; 5000 saturates at the int16 maximum.
  EXPECT_EQ(ParseTenths("2,37"), 23);
  EXPECT_EQ(ParseTenths("5000"), 32767);
  EXPECT_EQ(FormatTenths(23), "2.3");
  EXPECT_EQ(FormatHundredths(1234), "12.34");

  EXPECT_EQ(FormatRestAtDayChange(1.0f, 9.0f, 1.0f), "1.00");
  EXPECT_EQ(FormatRestAtDayChange(1.0f, 12.0f, 1.0f), "1.0");
  EXPECT_EQ(FormatRestAtDayChange(0.99f, 9.0f, 1.0f), std::nullopt);
}

TEST(VisitCells, CellsOfOneAnimalAreDecodedAndShown) {
  MemoryRecordFiles files;
  // Two cells per animal; animal 1 has a visit on 7/3 at 6:05 at station -2
  // eating 1.25 units, and an empty cell.
  files.AddFile(DataFileId::kBesog, 16,
                {std::vector<uint8_t>(16, 0), {7, 3, 6, 5, 0xFE, 0, 0x7D, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}});
  // Animal 1 is the second record given; its byte 4, 0xFE, reads as -2 only because the station
  // byte is signed, and 0x007D in little-endian order is the 125 hundredths behind "1.25".
  auto cells = ReadVisitCells(files, DataFileId::kBesog, 1);
  ASSERT_TRUE(cells.ok());
  ASSERT_EQ(cells->size(), 2u);
  const VisitCell& v = (*cells)[0];
  EXPECT_EQ(v.DateText(), "7/3");
  EXPECT_EQ(v.TimeText(), "6:05");
  EXPECT_EQ(v.StationText(), "-2");
  EXPECT_EQ(v.FeedText(), "1.25");
  // Index 9 is past both stored records and yields an empty list, not an error.
  auto beyond = ReadVisitCells(files, DataFileId::kBesog, 9);
  ASSERT_TRUE(beyond.ok());
  EXPECT_TRUE(beyond->empty());
}

}  // namespace
}  // namespace veltrano::trugo
