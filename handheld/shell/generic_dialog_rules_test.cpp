/*
 * Checks the dialog rules on literal strings: line splitting and its line ends, last-match
 * selection, what a chosen line gives back, the sow number of error-log lines, and the cut of
 * stored names.
 */
#include "handheld/shell/generic_dialog_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace veltrano::trugo {
namespace {

using ::testing::ElementsAre;

TEST(GenericDialogRulesTest, LinesLoseOnlyTheirOwnLineEnds) {
  EXPECT_THAT(SplitListLines("\n12,xHalt\r\n123,xBen\nlast", true), ElementsAre("12,xHalt", "123,xBen", "last"));
  EXPECT_THAT(SplitListLines("4711, late\n  42, ok\n", false), ElementsAre("4711, late", "  42, ok"));
  EXPECT_THAT(SplitListLines("", false), ElementsAre());
  // A 300-byte text without a line feed gives a single line, cut to kListLineLength bytes.
  EXPECT_EQ(SplitListLines(std::string(300, 'x'), false)[0].size(), kListLineLength);
}

TEST(GenericDialogRulesTest, PickListSelectsTheWholeCodeOrNumber) {
  const std::vector<std::string> lines = {"12,xHalt", "123,xBen", "500,A,xPen", "12,xHalt again"};
  EXPECT_EQ(SelectedLine(lines, CodePrefix("12")), 3);  // the last such line; never "123"
  EXPECT_EQ(SelectedLine(lines, JournalPrefix(500)), 2);
  EXPECT_EQ(SelectedLine(lines, JournalPrefix(501)), -1);
  EXPECT_EQ(CodeOfLine("1234567,xLong"), "123456");
  EXPECT_EQ(CodeOfLine("12,xHalt"), "12");
  EXPECT_EQ(JournalNumberOfLine("500,A,xPen"), 500);
}

TEST(GenericDialogRulesTest, ErrorLogLinesGiveTheirSowNumber) {
  EXPECT_EQ(SowNumberOfErrorLine("  4711, farrowing too early"), "4711");
  EXPECT_EQ(SowNumberOfErrorLine("123456789, x"), "123456");
  // A line without a number still gives its first six bytes, here "Error " with its blank.
  EXPECT_EQ(SowNumberOfErrorLine("Error in line 4"), "Error ");
  EXPECT_EQ(SowNumberOfErrorLine(""), "");
}

TEST(GenericDialogRulesTest, StoredNamesEndAtTheirZeroByteAndAPartialNameIsDropped) {
  std::string bytes(16, '\0');
  bytes.replace(0, 5, "Stald");
  // These 16 bytes hold no zero byte, so the name runs to the record's end. The 3-byte "cut" after
  // it is shorter than a record and gives no name.
  bytes += "Farestald 2 ABCD";  // all 16 bytes used
  bytes += "cut";
  EXPECT_EQ(SplitStoredNames(bytes), (std::vector<std::string>{"Stald", "Farestald 2 ABCD"}));
}

}  // namespace
}  // namespace veltrano::trugo
