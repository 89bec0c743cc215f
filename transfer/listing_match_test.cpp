/*
 * Checks that ListingContains matches a name, ignoring case, only against the name field of
 * Unix-style and DOS-style listing lines or against a bare line, and that ListingNameField picks
 * that field out of a line.
 */
#include "transfer/listing_match.h"

#include <gtest/gtest.h>

namespace veltrano::transfer {
namespace {

TEST(ListingMatch, WholeLinesAndNameFields) {
  const std::vector<std::string> listing = {
      "-rw-r--r--   1 ftp      ftp          1234 Dec 14 10:00 Report.TXT",
      "drwxr-xr-x   2 ftp      ftp          4096 Jan  1  2025 sub dir",
      "lrwxrwxrwx   1 ftp      ftp             9 Jan  1  2025 link -> target",
      "12-14-26  02:30PM       <DIR>          Folder",
      "12-14-26  02:31PM                  17 dos file.dat",
      "plainname.dat",
  };
  struct Case {
    std::string name;
    bool found;
  };
  // Only the name field counts: a link's target, the size, the owner and a prefix of a name never
  // match, and neither does the empty name.
  const std::vector<Case> cases = {
      {"report.txt", true}, {"sub dir", true},   {"link", true},          {"target", false},
      {"folder", true},     {"dos file.dat", true}, {"PLAINNAME.DAT", true}, {"1234", false},
      {"ftp", false},       {"", false},          {"Report", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ListingContains(listing, c.name), c.found) << c.name;
  EXPECT_FALSE(ListingContains({}, "anything"));
}

TEST(ListingMatch, NameFieldOfOddLines) {
  // A line with too few fields has no name field.
  EXPECT_EQ(ListingNameField("total 12"), std::nullopt);
  // A trailing carriage return is dropped, while blanks inside the name are kept, even two in a
  // row.
  EXPECT_EQ(ListingNameField("-rw-r--r-- 1 a b 3 Dec 14 10:00 x\r"), "x");
  EXPECT_EQ(ListingNameField("-rw-r--r-- 1 a b 3 Dec 14 10:00  two  blanks"), "two  blanks");
}

}  // namespace
}  // namespace veltrano::transfer
