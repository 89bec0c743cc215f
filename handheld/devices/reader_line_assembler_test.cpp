/*
 * Table tests for ReaderLineAssembler and ApplyLineRule. Each assembler case feeds its bytes to a
 * fresh assembler and compares the lines returned. Afterwards index() must be -1, meaning no
 * half-built or dropped line is left open. Each line-rule case checks the digits, the number and
 * the text that one finished line gives.
 */
#include "handheld/devices/reader_line_assembler.h"

#include <gtest/gtest.h>

#include "handheld/devices/reader_types.h"

namespace veltrano::trugo {
namespace {

// Collects every line Feed returns, in arrival order.
std::vector<std::string> FeedAll(ReaderLineAssembler& assembler, const std::string& bytes) {
  std::vector<std::string> lines;
  for (char c : bytes) {
    if (auto line = assembler.Feed(static_cast<uint8_t>(c))) lines.push_back(*line);
  }
  return lines;
}

TEST(ReaderLineAssemblerTest, LinesOfEachKind) {
  struct Case {
    const char* name;
    int16_t kind;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // l40 is exactly the Allflex maximum with its 'L' counted; l41 is one byte over it.
  const std::string l40 = "L" + std::string(39, '7');
  const std::string l41 = "L" + std::string(40, '7');
  const std::string d18(18, '5');
  const std::string p20(20, '9');
  // In the dropped-tail cases, the spaces or start bytes in the tail would open new lines if
  // dropping did not swallow them up to the line end.
  const Case cases[] = {
      {"allflex line", kReaderAllflex, "xxL0001 123456789012\r\n", {"L0001 123456789012"}},
      {"allflex L restarts", kReaderAllflex, "L12L34\n", {"L34"}},
      {"allflex 40 taken", kReaderAllflex, l40 + "\n", {l40}},
      {"allflex 41 dropped, next taken", kReaderAllflex, l41 + "\nL5\n", {"L5"}},
      // The rest of a dropped line is no line, whatever it holds.
      {"allflex dropped rest ignored", kReaderAllflex, l41 + "L123\r\nL5\n", {"L5"}},
      {"destron space starts", kReaderDestron, "ab 0000012345\r\n", {"0000012345"}},
      {"destron digit starts", kReaderDestron, "x123\n", {"123"}},
      {"destron 18 taken", kReaderDestron, d18 + "\n", {d18}},
      {"destron 19 dropped", kReaderDestron, " " + d18 + "5\n", {}},
      {"destron dropped tail is no tag", kReaderDestron, " " + d18 + "0123456 00042\r\n 0000012345\r\n",
       {"0000012345"}},
      {"psion", kReaderPsion, "zz#123456789012345\x10", {"123456789012345"}},
      {"psion 20 taken", kReaderPsion, "#" + p20 + "\x10", {p20}},
      {"psion 21 dropped", kReaderPsion, "#" + p20 + "9\x10#1\x10", {"1"}},
      {"psion dropped rest ignored", kReaderPsion, "#" + p20 + "99#12\x10#1\x10", {"1"}},
      {"psion keeps CR", kReaderPsion, "#1\r2\x10", {"1\r2"}},
  };
  for (const Case& c : cases) {
    ReaderLineAssembler assembler(c.kind);
    EXPECT_EQ(FeedAll(assembler, c.bytes), c.lines) << c.name;
    // Every case ends on a line end, so no line may remain open.
    EXPECT_EQ(assembler.index(), -1) << c.name;
  }
}

TEST(ReaderLineAssemblerTest, LineRule) {
  struct Case {
    const char* name;
    int16_t kind;
    int16_t format;
    std::string line;
    TagDigits digits;
    int32_t number;
    std::string text;
  };
  // In "destron 12 digits" the format falls to the negative rule: -(0 * 10000 + 12345 % 10000) =
  // -2345. In "over-long", high is 567890, and 567890 % 200000 = 167890, giving -(167890 * 10000 +
  // 2345) = -1678902345. The text of that case is the last 20 characters of the 40-character line.
  const Case cases[] = {
      {"destron 12 digits", kReaderDestron, kTagFormat12Digits, "0000012345", {0, 12345}, -2345, "12345"},
      {"destron 5 digits", kReaderDestron, kTagFormat5Digits, "0000012345", {0, 12345}, 12345, "0000012345"},
      {"allflex leading L reads 0", kReaderAllflex, kTagFormatHdx, "L12345678", {0, 45678}, 45678, "L12345678"},
      {"allflex long", kReaderAllflex, kTagFormatHdx, "L 208 000123456789", {1234, 56789}, 123456789,
       "L 208 000123456789"},
      {"short line", kReaderDestron, kTagFormat5Digits, "42", {0, 42}, 42, "42"},
      {"psion last 15", kReaderPsion, kTagFormat15Digits, "AB208000012345678", {123, 45678}, 12345678,
       "208000012345678"},
      {"psion 12 digits", kReaderPsion, kTagFormat12Digits, "AB208000012345678", {123, 45678}, -1235678,
       "12345678"},
      {"psion short line kept whole", kReaderPsion, kTagFormat15Digits, "12345", {0, 12345}, 12345, "12345"},
      {"over-long text keeps its end", kReaderAllflex, kTagFormatIso, "L" + std::string(24, 'x') + "123456789012345",
       {567890, 12345}, -1678902345, "xxxxx123456789012345"},
  };
  for (const Case& c : cases) {
    const LineTag tag = ApplyLineRule(c.kind, c.format, c.line);
    EXPECT_EQ(tag.digits, c.digits) << c.name;
    EXPECT_EQ(tag.number, c.number) << c.name;
    EXPECT_EQ(tag.text, c.text) << c.name;
  }
}

}  // namespace
}  // namespace veltrano::trugo
