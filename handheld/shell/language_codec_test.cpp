#include "handheld/shell/language_codec.h"

#include <gtest/gtest.h>

#include "handheld/grid/GridText.h"
#include "handheld/resources/texts/language.h"

namespace veltrano::trugo {
namespace {

class LanguageCodecTest : public ::testing::Test {
 protected:
  void TearDown() override { UseLanguage(saved_); }
  int saved_ = ::veltrano::trugo::LanguageIndex;
};

TEST_F(LanguageCodecTest, GridCellTextsFollowTheLanguagesCodePage) {
  struct Case {
    int language;
    const char* bytes;
    const char* shown;
  };
  // The same byte means another letter in every code page of the columns.
  const Case cases[] = {
      {0, "\xC6" "r\xF8", "Ærø"},          // DK, 1252
      {4, "\xA3\xF3" "d\x9F", "Łódź"},      // PL, 1250
      {8, "\xC4\xE5\xEB\xF6\xDF", "Δελφί"},  // GR, 1253
      {13, "\xC4\xE0", "Да"},               // RU, 1251
      {16, "\xC4", "Ä"},                    // the empty column: Western ANSI
      {1, "\xC4", "Ä"},                     // back to GB
  };
  for (const Case& c : cases) {
    UseLanguage(c.language);
    EXPECT_EQ(::veltrano::trugo::LanguageIndex, c.language);
    EXPECT_EQ(::veltrano::trugo::grid::ToDisplayText(c.bytes), QString::fromUtf8(c.shown)) << c.language;
    // What an editor hands back is stored in the same code page.
    EXPECT_EQ(::veltrano::trugo::grid::FromDisplayText(QString::fromUtf8(c.shown)), c.bytes) << c.language;
  }
  // A letter the code page cannot hold is stored as '?'.
  UseLanguage(13);
  EXPECT_EQ(::veltrano::trugo::grid::FromDisplayText(QString::fromUtf8("Æ")), "?");
}

}  // namespace
}  // namespace veltrano::trugo
