/*
 * Tests of the text helpers: the Danish-letter mapping of CopyOemText is checked byte by byte
 * against iconv's code page 865 to 1252 conversion, its copying against both buffer sizes, and
 * trimming, decimal reading and format rewriting against fixed cases. The decimal test switches
 * the process locale and restores "C" at its end.
 */
#include "handheld/datastore/text_helpers.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <vector>

namespace veltrano::trugo {
namespace {

// One byte of code page 865 as code page 1252 according to iconv, or -1 when
// 1252 has no such character.
int IconvCp865ToCp1252(uint8_t byte) {
  // A converter is opened and closed for each byte, so one call leaves no state behind for the
  // next.
  iconv_t cd = iconv_open("CP1252", "CP865");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  char in[1] = {static_cast<char>(byte)};
  char out[4] = {};
  char* in_ptr = in;
  char* out_ptr = out;
  size_t in_left = 1, out_left = sizeof out;
  const size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  // Anything but exactly one output byte counts as no match and gives -1.
  if (result == static_cast<size_t>(-1) || out_left != sizeof out - 1) return -1;
  return static_cast<uint8_t>(out[0]);
}

TEST(TextHelpersTest, CopyOemTextMapsTheDanishLettersAsIconvDoes) {
  const uint8_t letters[] = {0x84, 0x86, 0x8E, 0x8F, 0x91, 0x92, 0x94, 0x99, 0x9B, 0x9D};
  // Byte 0 is the count, 10, followed by the ten letters and one spare byte.
  std::vector<uint8_t> source = {static_cast<uint8_t>(sizeof letters)};
  source.insert(source.end(), std::begin(letters), std::end(letters));
  source.push_back('#');  // overwritten by the terminator
  char text[16];
  ASSERT_EQ(CopyOemText(text, source), sizeof letters);
  for (size_t i = 0; i < sizeof letters; ++i) {
    EXPECT_EQ(static_cast<uint8_t>(text[i]), IconvCp865ToCp1252(letters[i])) << std::hex << int{letters[i]};
  }
  EXPECT_EQ(text[sizeof letters], '\0');
  EXPECT_EQ(source[sizeof letters + 1], 0);  // the source is terminated in place

  // Every other byte passes unchanged (ASCII agrees with iconv too).
  for (int b = 1; b < 256; ++b) {
    if (std::find(std::begin(letters), std::end(letters), b) != std::end(letters)) continue;
    // A one-character text followed by a zero; bytes from 0x80 up are only checked to pass
    // unchanged, as iconv is compared for ASCII alone.
    std::vector<uint8_t> one = {1, static_cast<uint8_t>(b), 0};
    char out[2];
    CopyOemText(out, one);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), b);
    if (b < 0x80) {
      EXPECT_EQ(IconvCp865ToCp1252(static_cast<uint8_t>(b)), b);
    }
  }
}

TEST(TextHelpersTest, CopyOemTextStaysWithinBothBuffers) {
  std::vector<uint8_t> example = {3, 0x9B, 'l', 0x91, 'x'};
  char text[8];
  EXPECT_EQ(CopyOemText(text, example), 3u);
  // Count 3 takes 0x9B, 'l' and 0x91 and maps the two letters; the 'x' behind them is neither
  // copied nor kept, as the source terminator overwrites it.
  EXPECT_STREQ(text, "\xF8l\xE6");

  std::vector<uint8_t> long_source = {200, 'a', 'b', 'c'};  // claims more than it holds
  char small[3];
  // The count is clamped to the 3 characters held, then to the 2 that a 3-byte buffer leaves room
  // for.
  EXPECT_EQ(CopyOemText(small, long_source), 2u);
  EXPECT_STREQ(small, "ab");
}

TEST(TextHelpersTest, TrimSpaces) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only 0x20 is trimmed: the tab stays, and so does the blank between letters.
  for (const Case& c : {Case{"  ab ", "ab"}, Case{"   ", ""}, Case{"", ""}, Case{"a b", "a b"},
                        Case{"\tx ", "\tx"}}) {
    char buffer[16];
    std::strcpy(buffer, c.in);
    TrimSpaces(buffer);
    EXPECT_STREQ(buffer, c.out) << '"' << c.in << '"';
    std::string text = c.in;
    TrimSpaces(text);
    EXPECT_EQ(text, c.out);
  }
}

TEST(TextHelpersTest, ParseDecimalTakesCommaOrPointWhateverTheLocale) {
  // If this locale is missing, setlocale fails and the test runs in the current locale.
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // where available, the C library's own reading would differ
  struct Case {
    const char* text;
    double value;
  };
  // " -3,25kg" shows leading blanks skipped and reading stopped at the first non-number; "1,2,3"
  // shows that only the first comma becomes a point.
  for (const Case& c : {Case{"12,5", 12.5}, Case{"12.5", 12.5}, Case{"1,2,3", 1.2}, Case{" -3,25kg", -3.25},
                        Case{"abc", 0.0}, Case{"", 0.0}, Case{"7", 7.0}}) {
    EXPECT_DOUBLE_EQ(ParseDecimal(c.text), c.value) << c.text;
  }
  std::setlocale(LC_ALL, "C");
}

TEST(TextHelpersTest, MakeTextFormatPutsATextWhereTheNumberWas) {
  EXPECT_EQ(MakeTextFormat("ID %ld not found"), "ID %s  not found");
  EXPECT_EQ(MakeTextFormat("%ld is ordered"), "%s  is ordered");
  // Only the first "%ld" is rewritten.
  EXPECT_EQ(MakeTextFormat("%ld and %ld"), "%s  and %ld");
  EXPECT_EQ(MakeTextFormat("no number"), "no number");
  EXPECT_EQ(MakeTextFormat(std::string(200, 'x')).size(), 103u);
}

}  // namespace
}  // namespace veltrano::trugo
