/*
 * Checks the tag-number helpers against worked numbers: how each tag format turns one pair of
 * digits into a tag number, how a reader's letter picks between rows, how ten hexadecimal
 * characters split into high and low, how AtolText stops and clamps, and how the ISO texts are
 * padded.
 */
#include "handheld/devices/reader_tag_number.h"

#include <gtest/gtest.h>

#include "handheld/devices/reader_types.h"

namespace veltrano::trugo {
namespace {

TEST(TagNumberRuleTest, DecimalTag12345678UnderEveryFormat) {
  // h = 123, l = 45678 (no tag letter, as from a line reader).
  struct Case {
    int16_t format;
    int32_t expected;
  };
  // Every format gets h = 123 and l = 45678. The positive expectations are the low part 45678, its
  // last four digits 5678, the last seven digits 2345678 of 12345678, and the whole 123 * 100000 +
  // 45678 = 12345678.
  const Case cases[] = {
      {kTagFormat5Digits, 45678},   {kTagFormat4Digits, 5678},    {kTagFormat7Digits, 2345678},
      {kTagFormatHdx, 12345678},    {kTagFormat15Digits, 12345678}, {kTagFormatIso, -1235678},
      {kTagFormatNedap, -1235678},  {kTagFormat12Digits, -1235678}, {kTagFormatNone, -1235678},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TagNumberRule(c.format, 123, 45678, 0), c.expected) << "format " << c.format;
  }
}

TEST(TagNumberRuleTest, LetterIGivesTheHdxRowAndOtherLettersTheNegativeRow) {
  const TagDigits d = SplitHexTag("00075BCD15");  // 123,456,789
  // 123,456,789 div 100000 is 1234, and mod 100000 is 56789.
  EXPECT_EQ(d, (TagDigits{1234, 56789}));
  EXPECT_EQ(TagNumberRule(kTagFormatIso, d.high, d.low, 'I'), 123456789);
  EXPECT_EQ(TagNumberRule(kTagFormatIso, d.high, d.low, 'F'), -12346789);
  // The digit rows still come first.
  EXPECT_EQ(TagNumberRule(kTagFormat5Digits, d.high, d.low, 'I'), 56789);
}

TEST(TagNumberRuleTest, SplitOfFortyBitValues) {
  EXPECT_EQ(SplitHexTag("0000000000"), (TagDigits{0, 0}));
  // 0x174876E800 = 100,000,000,000: low five digits 00000, all carried high.
  EXPECT_EQ(SplitHexTag("174876E800"), (TagDigits{1000000, 0}));
  // The largest 40-bit value, 1,099,511,627,775.
  EXPECT_EQ(SplitHexTag("FFFFFFFFFF"), (TagDigits{10995116, 27775}));
  // The ten characters are read most significant first, giving the same value that SplitHexTag
  // divides.
  EXPECT_EQ(HexTagValue("1CBE991A14"), 123456789012u);
}

TEST(TagNumberRuleTest, AtolReadsLikeTheCLibraryWithinItsText) {
  EXPECT_EQ(AtolText("12345"), 12345);
  EXPECT_EQ(AtolText("  -42x9"), -42);
  // 'L' is neither a blank, a sign nor a digit, so reading stops before any digit and the value is
  // 0.
  EXPECT_EQ(AtolText("L0001"), 0);
  EXPECT_EQ(AtolText(""), 0);
  // The view covers only "123"; the digits after it in the same buffer are not read.
  EXPECT_EQ(AtolText(std::string_view("123456", 3)), 123);
  EXPECT_EQ(AtolText("99999999999999"), 2147483647);
  // The ends of the range, and beyond them on both sides.
  EXPECT_EQ(AtolText("2147483647"), 2147483647);
  // One past the int32 maximum clamps to the maximum instead of wrapping.
  EXPECT_EQ(AtolText("2147483648"), 2147483647);
  EXPECT_EQ(AtolText("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(AtolText("-2147483649"), -2147483647 - 1);
  EXPECT_EQ(AtolText("-99999999999999999999"), -2147483647 - 1);
}

TEST(TagNumberRuleTest, IsoNumberingTexts) {
  // Country 208, national identity 123456789012.
  const TagDigits d{1234567, 89012};
  EXPECT_EQ(IsoTagText15(208, d), "208123456789012");
  EXPECT_EQ(IsoTagText12(d), "123456789012");
  // With high 0 the 15-digit text still pads to seven and five digits, while the 12-digit text
  // drops the leading zeros; with high 3 the low part keeps its padding: "3" then "00042".
  EXPECT_EQ(IsoTagText15(208, TagDigits{0, 42}), "208000000000042");
  EXPECT_EQ(IsoTagText12(TagDigits{0, 42}), "42");
  EXPECT_EQ(IsoTagText12(TagDigits{3, 42}), "300042");
}

}  // namespace
}  // namespace veltrano::trugo
