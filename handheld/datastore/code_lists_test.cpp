#include "handheld/datastore/code_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;

const std::optional<std::string> kCodes = std::string("\n12,xHalt\r\n123,xBen\n7,\n8,xØre s\xF8r\n99,xTo the end");

TEST(CodeListTest, CodesAreFoundByTheirWholeCode) {
  struct Case {
    const char* code;
    size_t length;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"12", 19, "Halt"},              // the first line; the carriage return ends the text
      {"123", 19, "Ben"},              // "12" is no prefix match for "123"
      {"8", 19, "Øre s\xF8r"},         // high characters never cut a text
      {"99", 19, "To the end"},        // runs to the list's end
      {"99", 3, "To "},                // cut to the length
      {"7", 19, ""},                   // a line without text never reads into the next
      {"1", 19, std::nullopt},
      {"", 19, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupCodeText(kCodes, c.code, c.length), c.text) << c.code;
  EXPECT_EQ(LookupCodeText(std::nullopt, "12", 19), std::nullopt);
}

TEST(JournalListTest, NamesAndCourseStepsComeFromTheEntrysLine) {
  const std::optional<std::string> journal =
      std::string("\n500,A,xPenicillin,7;14;-3\n501,B,xIron\n502,C,xVaccine,1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;"
                  "17;18;19;20;21;22\n503,\n504,D,xWrap, 300; x;5\n");
  EXPECT_EQ(LookupJournalText(journal, 500, 19), "Penicillin");
  EXPECT_THAT(std::vector<int>(CourseStepTable.begin(), CourseStepTable.begin() + 4), ElementsAre(7, 14, -3, 0));

  // No step field: the table stays cleared, whatever the last lookup left.
  EXPECT_EQ(LookupJournalText(journal, 501, 19), "Iron");
  EXPECT_THAT(CourseStepTable, ::testing::Each(0));

  // More steps than the table holds: the first 20.
  EXPECT_EQ(LookupJournalText(journal, 502, 4), "Vacc");
  EXPECT_EQ(CourseStepTable[19], 20);

  // Day offsets wrap to their low byte; a step without digits is 0.
  EXPECT_EQ(LookupJournalText(journal, 504, 19), "Wrap");
  EXPECT_THAT(std::vector<int>(CourseStepTable.begin(), CourseStepTable.begin() + 3), ElementsAre(44, 0, 5));

  // A line without its second field does not borrow the next line's.
  EXPECT_EQ(LookupJournalText(journal, 503, 19), std::nullopt);
  EXPECT_EQ(LookupJournalText(journal, 0, 19), std::nullopt);
  EXPECT_EQ(LookupJournalText(journal, 50, 19), std::nullopt);
  EXPECT_THAT(CourseStepTable, ::testing::Each(0));
}

}  // namespace
}  // namespace veltrano::trugo
