/*
 * Tests of the registry-export parser and formatters. Each test parses a small file and checks the
 * kind, line number, key, name, value and error of the resulting logical lines. Most also check
 * that JoinRegistryText gives back the input byte for byte. Formatted lines are fed back through
 * the parser so that writing and reading are checked against each other.
 */
#include "platform/registry/registry_text.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace veltrano::registry {
namespace {

using Kind = RegistryLine::Kind;

// Each case is one physical line checked for its kind and for a fragment of its error text.
TEST(RegistryTextTest, ClassifiesLines) {
  struct Case {
    const char* line;
    Kind kind;
    const char* error_part;  // part of the error text for malformed lines
  } cases[] = {
      {"[HKEY_LOCAL_MACHINE\\Software]", Kind::kKey, ""},
      {"  [HKEY_LOCAL_MACHINE\\Software]  ", Kind::kKey, ""},
      {"[HKEY_LOCAL_MACHINE\\Software", Kind::kBadKey, "closing"},
      {"[-HKEY_LOCAL_MACHINE\\Software]", Kind::kBadKey, "key name"},
      {"[]", Kind::kBadKey, "key name"},
      {"; comment", Kind::kComment, ""},
      {"\"A\"=\"x\"", Kind::kValue, ""},
      {"\"A\" = dword:1", Kind::kValue, ""},
      {"@=hex:", Kind::kValue, ""},
      {"\"A\"=\"x", Kind::kBadLine, "closing quote"},
      {"\"A\"=\"C:\\Temp\"", Kind::kBadLine, "backslash"},
      {"\"A\"=\"x\" y", Kind::kBadLine, "after the closing quote"},
      {"\"A\"=dword:123456789", Kind::kBadLine, "dword"},
      {"\"A\"=dword:", Kind::kBadLine, "dword"},
      {"\"A\"=dword:12g4", Kind::kBadLine, "dword"},
      {"\"A\"=hex:01,,02", Kind::kBadLine, "hex"},
      {"\"A\"=hex:123", Kind::kBadLine, "hex"},
      {"\"A\"=hex(2):41,00", Kind::kBadLine, "hex(2)"},
      {"\"A\"=-", Kind::kBadLine, "not supported"},
      {"\"A\"", Kind::kBadLine, "="},
      {"A=B", Kind::kBadLine, "unreadable"},
  };
  for (const Case& c : cases) {
    // The "[K]" line in front makes the case the second logical line, with a key above it, so its
    // line_number must be 2.
    RegistryText text = ParseRegistryText(std::string("[K]\n") + c.line + "\n");
    ASSERT_EQ(text.lines.size(), 2u) << c.line;
    const RegistryLine& line = text.lines[1];
    EXPECT_EQ(line.kind, c.kind) << c.line;
    EXPECT_EQ(line.line_number, 2u);
    // An empty error_part is found at position 0 of any string, so for well-formed lines this
    // check passes whatever the error text is.
    EXPECT_NE(line.error.find(c.error_part), std::string::npos) << c.line << ": " << line.error;
  }
}

TEST(RegistryTextTest, JoinsContinuationLinesOfHexOnly) {
  // Seven physical lines with CRLF ends: the hex value spans three of them (a backslash ends the
  // first two), so the parser must give five logical lines.
  const std::string file =
      "REGEDIT4\r\n"
      "[K]\r\n"
      "\"H\"=hex:01,02,\\\r\n"
      "  03,\\\r\n"
      "  04\r\n"
      "\"S\"=\"ends in \\\\\"\r\n"
      "\"T\"=\"x\"\r\n";
  RegistryText text = ParseRegistryText(file);
  EXPECT_EQ(text.line_end, "\r\n");
  ASSERT_EQ(text.lines.size(), 5u);
  EXPECT_EQ(text.lines[0].kind, Kind::kVersion);
  EXPECT_EQ(text.lines[2].value, RegistryValue::Binary({1, 2, 3, 4}));
  EXPECT_EQ(text.lines[3].line_number, 6u);
  // The string ends in an escaped backslash before its closing quote, so it is not read as a
  // continuation.
  EXPECT_EQ(text.lines[3].value, RegistryValue::String("ends in \\"));
  EXPECT_EQ(text.lines[4].name, "T");
  // The round trip keeps the CRLF ends and the continuation bytes, because every line keeps its
  // raw text.
  EXPECT_EQ(JoinRegistryText(text), file);
}

TEST(RegistryTextTest, AContinuationNeverRunsIntoALineOfAnotherKind) {
  // Each hex line ends in a backslash; the line after it is of another kind
  // and stays a line of its own.
  for (const char* next : {"", "; note", "[K2]", "\"V\"=dword:1", "@=\"d\""}) {
    // The first hex line ends in one backslash and the second in two; both must be bad lines whose
    // name can still be read as "H".
    for (const char* hex : {"\"H\"=hex:01,\\", "\"H\"=hex:01,\\\\"}) {
      RegistryText text = ParseRegistryText(std::string("[K]\n") + hex + "\n" + next + "\n");
      ASSERT_EQ(text.lines.size(), 3u) << hex << " / " << next;
      EXPECT_EQ(text.lines[1].kind, Kind::kBadLine);
      EXPECT_EQ(text.lines[1].name, "H");
      EXPECT_EQ(text.lines[2].line_number, 3u);
      // The next line keeps its own kind and is not joined to the hex line as part of its value or
      // its error.
      EXPECT_NE(text.lines[2].kind, Kind::kBadLine) << next;
    }
  }
}

TEST(RegistryTextTest, NamesAreReadWithTheirEscapesAndKeysWithTheirBlanks) {
  // A name holding "=" or "hex" does not decide whether its line continues.
  std::vector<uint8_t> bytes(60, 0x11);
  // The names "a=b" and "c=hex:" look like syntax and must be read only as quoted names, with
  // their escapes; the string "x\" ends in a backslash but must not join the next line.
  const std::string file = "[ K\\Sub ]\n" + FormatValueLine("a=b", RegistryValue::Binary(bytes), "\n") +
                           FormatValueLine("c=hex:", RegistryValue::String("x\\"), "\n") + "\"d\"=\"y\"\n";
  RegistryText text = ParseRegistryText(file);
  ASSERT_EQ(text.lines.size(), 4u);
  // Blanks inside the brackets stay part of the key.
  EXPECT_EQ(text.lines[0].key, " K\\Sub ");
  EXPECT_EQ(text.lines[1].value, RegistryValue::Binary(bytes));
  EXPECT_EQ(text.lines[2].name, "c=hex:");
  EXPECT_EQ(text.lines[2].value, RegistryValue::String("x\\"));
  EXPECT_EQ(text.lines[3].name, "d");
  EXPECT_EQ(JoinRegistryText(text), file);
}

TEST(RegistryTextTest, FormatsAsRegeditDoes) {
  // An empty name is written as @; the quote and backslash in the data are escaped.
  EXPECT_EQ(FormatValueLine("", RegistryValue::String("a\"b\\c"), "\n"), "@=\"a\\\"b\\\\c\"\n");
  // A dword is written as eight zero-padded hex digits, e.g. 0x3039 as 00003039, with the caller's
  // line end.
  EXPECT_EQ(FormatValueLine("Port", RegistryValue::Dword(0x3039), "\r\n"), "\"Port\"=dword:00003039\r\n");
  // Binary bytes are written as two lower-case hex digits each, separated by commas; an empty
  // value leaves nothing after "hex:".
  EXPECT_EQ(FormatValueLine("B", RegistryValue::Binary({0, 0xab}), "\n"), "\"B\"=hex:00,ab\n");
  EXPECT_EQ(FormatValueLine("B", RegistryValue::Binary({}), "\n"), "\"B\"=hex:\n");
  EXPECT_EQ(FormatKeyLine("HKEY_USERS\\X", "\n"), "[HKEY_USERS\\X]\n");

  std::vector<uint8_t> bytes(100, 0x5a);
  std::string wrapped = FormatValueLine("Wrapped", RegistryValue::Binary(bytes), "\n");
  RegistryText text = ParseRegistryText("[K]\n" + wrapped);
  ASSERT_EQ(text.lines.size(), 2u);
  EXPECT_EQ(text.lines[1].value, RegistryValue::Binary(bytes));
  // 100 bytes are wrapped over more than three physical lines, yet they parse back to one logical
  // line with the same bytes.
  EXPECT_GT(std::count(wrapped.begin(), wrapped.end(), '\n'), 3);
}

}  // namespace
}  // namespace veltrano::registry
