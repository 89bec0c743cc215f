// The text and number rules of report scripts.
#include <gtest/gtest.h>

#include <string>

#include "testing/support/temp_dir.h"
#include "transfer/report_numbers.h"
#include "transfer/report_script.h"
#include "transfer/testing/test_folder.h"

namespace veltrano::transfer {
namespace {

// Exact halves go to the even neighbour (850.5 to 850, 2551.5 to 2552, -1.5 to -2), other values
// round to nearest, and 1e12 clamps to INT32_MAX.
TEST(ReportNumbers, WholeNumbersReadBackRoundHalvesToEven) {
  const std::vector<std::pair<double, int32_t>> cases = {
      {850.5, 850}, {2551.5, 2552}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-1.5, -2}, {3118.5, 3118}, {2.49, 2}, {3.7, 4}};
  for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
  EXPECT_EQ(RoundHalfEven(1e12), INT32_MAX);
}

// Worked through: 11906 / 2 = 5953, less 850.5 gives 5102.5 (the zero case), less 197.7907 gives
// 4904.7093.
TEST(ReportNumbers, ParagraphCentringIsWorkedInFourDecimals) {
  // Half of 11906, less the margin 850.5, less 3 x 10/43 cm / 2 = 197.7907.
  EXPECT_DOUBLE_EQ(CentringIndent(11906, 850.5, 3), 4904.7093);
  EXPECT_DOUBLE_EQ(CentringIndent(11906, 850.5, 0), 5102.5);
  // Ten-thousandths, rounded rather than cut: 197.790697674 x 10000 = 1977906.97, giving 1977907.
  EXPECT_EQ(ToFixed4(197.790697674), 1977907);
}

// Only an optional single sign followed by digits parses. Spaces, letters, a bare or doubled sign,
// and values beyond int32 give nullopt, which ScriptIntOrZero turns into 0.
TEST(ReportNumbers, ScriptIntegers) {
  const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
      {"12", 12},          {"-5", -5},           {"+7", 7},         {"0", 0},          {"", std::nullopt},
      {"12 ", std::nullopt}, {" 12", std::nullopt}, {"abc", std::nullopt}, {"1a", std::nullopt},
      {"-", std::nullopt}, {"99999999999", std::nullopt}, {"+-3", std::nullopt}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseScriptInt(text), expected) << "\"" << text << "\"";
  EXPECT_EQ(ScriptIntOrZero("abc"), 0);
}

TEST(ReportScriptText, KeywordAndArgumentSplitAtTheFirstSemicolon) {
  EXPECT_EQ(SplitScriptLine("Bold;1").keyword, "Bold");
  EXPECT_EQ(SplitScriptLine("a;b;c").argument, "b;c");
  EXPECT_EQ(SplitScriptLine("no semicolon").keyword, "");
  EXPECT_EQ(SplitScriptLine("no semicolon").argument, "");
  // A leading ";" gives an empty keyword with an argument, which differs from a line with no ";".
  EXPECT_EQ(SplitScriptLine(";x").argument, "x");
}

TEST(ReportScriptText, FieldsEndAtTheFirstMissingSemicolon) {
  EXPECT_EQ(TakeFields("a;b;c;", 3), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(TakeFields("a;b;c", 3), (std::vector<std::string>{"a", "b", ""}));
  // The third ";" ends field three, so "rest ignored" has no slot and is dropped.
  EXPECT_EQ(TakeFields("a;;c;rest ignored", 3), (std::vector<std::string>{"a", "", "c"}));
  // "x" has no ";" at all, so even the first field stays empty.
  EXPECT_EQ(TakeFields("x", 2), (std::vector<std::string>{"", ""}));
}

TEST(ReportScriptText, LineBreakEscape) {
  EXPECT_EQ(UnescapeNewlines("a\\nb\\nc"), "a\nb\nc");
  // The C++ literal is backslash, backslash, "n": the first backslash is kept as it is, and the
  // second pairs with "n" to become a line feed.
  EXPECT_EQ(UnescapeNewlines("\\\\n"), "\\\n");
  // Other escapes and a trailing backslash pass through unchanged.
  EXPECT_EQ(UnescapeNewlines("\\t and \\"), "\\t and \\");
  EXPECT_EQ(UnescapeNewlines("\\n\\n"), "\n\n");
}

TEST(ReportScriptText, PdfLiesBesideTheScript) {
  // Only the last extension is replaced ("r.a.b" gives "r.a.pdf"), in any case (".TXT"). A dot in
  // a folder name is not an extension.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/d/rapport.txt", "/d/rapport.pdf"},
      {"/d/my.folder/rapport", "/d/my.folder/rapport.pdf"},
      {"rapport", "rapport.pdf"},
      {"/d/r.a.b", "/d/r.a.pdf"},
      {"rel/x.TXT", "rel/x.pdf"}};
  for (const auto& [script, pdf] : cases) EXPECT_EQ(PdfNameFor(script).string(), pdf) << script;
}

TEST(ReportScriptText, ReaderDropsTheCarriageReturnBeforeTheLineFeedAndStopsAtOverlongLines) {
  testsupport::TempDir dir;
  // The lone "\r" in "two\rstill two" is not a line end, and "last" has no line feed but is still
  // read.
  WriteWholeFile(dir / "s.txt", "one\r\ntwo\rstill two\nlast");
  auto reader = ScriptReader::Open(dir / "s.txt");
  ASSERT_TRUE(reader.has_value());
  std::string line;
  std::vector<std::string> lines;
  while (reader->Next(line) == ScriptReader::Outcome::kLine) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two\rstill two", "last"}));

  WriteWholeFile(dir / "long.txt", "Bold;1\n" + std::string(kMaxScriptLine, 'x') + "\n" +
                                       std::string(kMaxScriptLine + 1, 'y') + "\nBold;0\n");
  auto long_reader = ScriptReader::Open(dir / "long.txt");
  ASSERT_TRUE(long_reader.has_value());
  EXPECT_EQ(long_reader->Next(line), ScriptReader::Outcome::kLine);
  EXPECT_EQ(long_reader->Next(line), ScriptReader::Outcome::kLine);
  EXPECT_EQ(line.size(), kMaxScriptLine);
  EXPECT_EQ(long_reader->Next(line), ScriptReader::Outcome::kTooLong);
  EXPECT_EQ(long_reader->line_number(), 3);

  // A missing file gives nullopt rather than a reader.
  EXPECT_FALSE(ScriptReader::Open(dir / "missing.txt").has_value());
}

}  // namespace
}  // namespace veltrano::transfer
