/*
 * Checks LeadingNumber on signs, blanks, trailing text and overflow. It also checks that reading
 * the supplier file keeps each positive number once in file order and stops at an overlong line.
 */
#include "settlement/supplier_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "testing/support/temp_dir.h"

namespace veltrano::settlement {
namespace {

using ::testing::ElementsAre;

TEST(SupplierListTest, LeadingNumber) {
  EXPECT_EQ(LeadingNumber("123"), 123);
  EXPECT_EQ(LeadingNumber("  0123abc"), 123);
  EXPECT_EQ(LeadingNumber("+7"), 7);
  EXPECT_EQ(LeadingNumber("-5"), -5);
  EXPECT_EQ(LeadingNumber("abc"), 0);
  EXPECT_EQ(LeadingNumber(""), 0);
  EXPECT_EQ(LeadingNumber("99999999999"), 0);  // does not fit: never a wrong supplier
}

TEST(SupplierListTest, ReadsNumbersOnceAndSkipsTheRest) {
  testsupport::TempDir dir;
  {
    std::ofstream out(dir / "slglevnr.dat", std::ios::binary);
    // "0123" repeats 123, and "abc", "-5", the empty line and "0" are all dropped. The last line
    // has no line end and is still read.
    out << "123\r\n0123\r\nabc\r\n-5\r\n456\r\n\r\n0\r\n789";
  }
  EXPECT_THAT(ReadSupplierFile(dir / "slglevnr.dat").items(), ElementsAre("123", "456", "789"));
  EXPECT_TRUE(ReadSupplierFile(dir / "missing.dat").items().empty());
}

TEST(SupplierListTest, OverlongLineEndsTheReading) {
  testsupport::TempDir dir;
  {
    std::ofstream out(dir / "slglevnr.dat", std::ios::binary);
    // The second line is 103 characters, so it is cut to 79 and still reads as 22; "33" comes
    // after it and is never read.
    out << "11\r\n22" << std::string(100, ' ') << "\r\n33\r\n";
  }
  EXPECT_THAT(ReadSupplierFile(dir / "slglevnr.dat").items(), ElementsAre("11", "22"));
}

}  // namespace
}  // namespace veltrano::settlement
