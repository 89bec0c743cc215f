/*
 * Checks the language tables against fixed contents: the sixteen codes with their zero padding,
 * the code page of each column, the empty or 1252 answers for column 16 and out-of-range columns,
 * and the starting index.
 */
#include "handheld/resources/texts/language.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrano::trugo {
namespace {

using veltrano::codepage::CodePage;

TEST(LanguageCodeTableTest, HoldsTheSixteenCodesInColumnOrderWithTwoZeroBytes) {
  const char* expected[kLanguageCount] = {"DK", "GB", "FI", "SV", "PL", "DE", "HU", "SP",
                                          "GR", "IT", "SL", "MK", "HR", "RU", "CZ", "US"};
  for (int column = 0; column < kLanguageCount; ++column) {
    SCOPED_TRACE(column);
    const char* entry = LanguageCodeTable[column];
    EXPECT_EQ(entry[0], expected[column][0]);
    EXPECT_EQ(entry[1], expected[column][1]);
    EXPECT_EQ(entry[2], '\0');
    EXPECT_EQ(entry[3], '\0');
    // The view compares equal to the two-letter C string because it covers only the letters, not
    // the padding.
    EXPECT_EQ(LanguageCode(column), expected[column]);
  }
  // Sixteen entries of four bytes each, so no entry carries extra bytes.
  EXPECT_EQ(sizeof(LanguageCodeTable), 64u);
}

TEST(LanguageCodeTest, EmptyColumnAndOutOfRangeHaveNoCode) {
  // kEmptyColumn is 16, one past the languages, and 17 is past every text column too.
  for (int column : {kEmptyColumn, -1, 17, 200}) {
    EXPECT_TRUE(LanguageCode(column).empty()) << column;
  }
}

TEST(LanguageCodePageTest, EachColumnUsesItsLanguagesCodePage) {
  const CodePage expected[kLanguageCount] = {
      CodePage::kCp1252,  // DK
      CodePage::kCp1252,  // GB (ASCII)
      CodePage::kCp1252,  // FI
      CodePage::kCp1252,  // SV
      CodePage::kCp1250,  // PL
      CodePage::kCp1252,  // DE
      CodePage::kCp1250,  // HU
      CodePage::kCp1252,  // SP
      CodePage::kCp1253,  // GR
      CodePage::kCp1252,  // IT (ASCII)
      CodePage::kCp1250,  // SL (ASCII)
      CodePage::kCp1251,  // MK (ASCII)
      CodePage::kCp1250,  // HR (ASCII)
      CodePage::kCp1251,  // RU
      CodePage::kCp1250,  // CZ
      CodePage::kCp1252,  // US (ASCII)
  };
  for (int column = 0; column < kLanguageCount; ++column) {
    EXPECT_EQ(LanguageCodePage(column), expected[column]) << LanguageCode(column);
  }
  // The same 1252 fallback as for bad columns, since those columns only give empty texts.
  for (int column : {kEmptyColumn, -1, 99}) {
    EXPECT_EQ(LanguageCodePage(column), CodePage::kCp1252) << column;
  }
}

TEST(LanguageIndexTest, StartsWithEnglish) {
  // The settings file's default language; any test that changes the index
  // restores it.
  EXPECT_EQ(LanguageIndex, 1);
}

}  // namespace
}  // namespace veltrano::trugo
