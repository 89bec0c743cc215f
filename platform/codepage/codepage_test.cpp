/*
 * Checks the codepage conversions against the system iconv program and against fixed cases.
 * OracleTest writes the 128 upper byte values to a temporary file, runs iconv on it for each
 * listed page, and compares ToUtf8 one byte at a time and for the whole run at once. The other
 * tests check that defined bytes survive ToUtf8 followed by FromUtf8, that unmappable or malformed
 * input turns into '?', and that the fixed-size field helpers cut, terminate and pad inside the
 * size they are given.
 */
#include "platform/codepage/codepage.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/process/process.h"
#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::codepage {
namespace {

// What the iconv command (a separate program) makes of bytes 0x80-0xFF, one
// byte per line; an empty line is a byte iconv does not know (-c drops it).
std::vector<std::string> IconvOracle(const char* name) {
  testsupport::TempDir folder;
  std::filesystem::path input = folder / "bytes.txt";
  std::string bytes;
  // Each value is followed by a newline, so the file holds 256 bytes and iconv's output has one
  // line per input byte, in the same order.
  for (int value = 0x80; value <= 0xFF; ++value) bytes += {static_cast<char>(value), '\n'};
  testsupport::WriteFileBytes(input, bytes);
  process::StartOptions options;
  options.capture_stdout = true;
  auto child = process::ChildProcess::Start({"iconv", "-c", "-f", name, "-t", "UTF-8", input.string()}, options);
  std::vector<std::string> lines;
  // EXPECT rather than ASSERT because gtest's ASSERT macros need a void function. A failed start
  // returns an empty list, and the size check in the test then rejects it.
  EXPECT_TRUE(child.ok()) << child.status().ToString();
  if (child.ok()) {
    while (true) {
      // Reading stops when the stream ends or no line arrives within 20 seconds.
      auto line = child->ReadStdoutLine(std::chrono::seconds(20));
      if (!line.ok()) break;
      lines.push_back(*line);
    }
    child->Wait(std::chrono::seconds(20));
  }
  return lines;
}

struct OracleCase {
  CodePage cp;
  const char* name;
};

class OracleTest : public testing::TestWithParam<OracleCase> {};

TEST_P(OracleTest, EveryUpperByteMatchesTheIconvCommand) {
  const OracleCase& param = GetParam();
  std::vector<std::string> expected = IconvOracle(param.name);
  // Stops the test unless there is exactly one line per byte, because the indexing below depends
  // on it.
  ASSERT_EQ(expected.size(), 128u);
  std::string all_bytes;
  std::string all_expected;
  for (int value = 0x80; value <= 0xFF; ++value) {
    std::string byte(1, static_cast<char>(value));
    std::string want = expected[static_cast<size_t>(value - 0x80)];
    // An empty line means iconv dropped the byte, so ToUtf8 must give the same three-byte sequence
    // it gives for every undefined byte.
    if (want.empty()) want = "\xEF\xBF\xBD";
    EXPECT_EQ(ToUtf8(byte, param.cp), want) << param.name << " byte " << std::hex << value;
    all_bytes += byte;
    all_expected += want;
  }
  // The whole half at once: undefined bytes do not stop the rest.
  EXPECT_EQ(ToUtf8("A" + all_bytes + "z", param.cp), "A" + all_expected + "z");
}

// The last argument names each instance after its iconv page name, for example
// CodePages/OracleTest.EveryUpperByteMatchesTheIconvCommand/CP865.
INSTANTIATE_TEST_SUITE_P(CodePages, OracleTest,
                         testing::Values(OracleCase{CodePage::kCp865, "CP865"}, OracleCase{CodePage::kCp1252, "CP1252"},
                                         OracleCase{CodePage::kCp850, "CP850"}, OracleCase{CodePage::kCp1250, "CP1250"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodepageTest, DefinedBytesRoundTrip) {
  for (CodePage cp : {CodePage::kCp1250, CodePage::kCp1251, CodePage::kCp1252, CodePage::kCp1253, CodePage::kCp850,
                      CodePage::kCp865}) {
    std::string defined;
    // Byte 0 is left out. A byte counts as defined when ToUtf8 gives anything other than the
    // undefined sequence.
    for (int value = 1; value <= 0xFF; ++value) {
      std::string byte(1, static_cast<char>(value));
      if (ToUtf8(byte, cp) != "\xEF\xBF\xBD") defined += byte;
    }
    // At least 231 of the 255 bytes must be defined in each page. On failure the page is printed
    // as its enum number.
    EXPECT_GT(defined.size(), 230u) << static_cast<int>(cp);
    // Every defined byte must come back unchanged after the trip to UTF-8 and back.
    EXPECT_EQ(FromUtf8(ToUtf8(defined, cp), cp), defined) << static_cast<int>(cp);
  }
}

TEST(CodepageTest, KnownCharacters) {
  // The literals are split after each hex escape because a following hex digit, such as the b of
  // "ble", would otherwise become part of the escape.
  EXPECT_EQ(ToUtf8("S\x9B" "ren \x92" "ble", CodePage::kCp865), "Søren Æble");
  EXPECT_EQ(FromUtf8("Søren Æble", CodePage::kCp865), "S\x9B" "ren \x92" "ble");
  EXPECT_EQ(FromUtf8("Søren €", CodePage::kCp1252), "S\xF8" "ren \x80");
  // Conversion between two pages goes by character, so the same two letters get different bytes in
  // each page.
  EXPECT_EQ(Convert("\x9B\x86", CodePage::kCp865, CodePage::kCp1252), "\xF8\xE5");  // øå
  // Built with an explicit length of 3 so the embedded NUL is part of the string. It must pass
  // through unchanged.
  EXPECT_EQ(ToUtf8(std::string("a\0b", 3), CodePage::kCp1252), std::string("a\0b", 3));
}

TEST(CodepageTest, UnmappableAndMalformedBecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    CodePage cp;
    std::string expected;
  } cases[] = {
      {"a€b", CodePage::kCp865, "a?b"},                 // no euro sign in the OEM page
      {"Ωmega", CodePage::kCp1252, "?mega"},            // Greek in a Western page
      {"x\xFFy", CodePage::kCp1252, "x?y"},             // not UTF-8
      {"\xC3", CodePage::kCp1252, "?"},                 // cut-off sequence
      {"\xC0\xAF", CodePage::kCp1252, "??"},            // overlong '/'
      {"\xED\xA0\x80", CodePage::kCp1252, "???"},       // surrogate
      {"😀", CodePage::kCp1252, "?"},                   // outside the BMP
  };
  // A well-formed character that has no byte in the page gives one '?', even when it takes four
  // UTF-8 bytes. A rejected sequence gives one '?' per byte, as the overlong and surrogate cases
  // show.
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.utf8, c.cp), c.expected) << c.utf8;
  // Byte 0x81 has no character in the source page, so the conversion already fails on the way in.
  EXPECT_EQ(Convert("\x81", CodePage::kCp1252, CodePage::kCp865), "?");
  // Byte 0x80 is the euro sign in the source page (see KnownCharacters), and the target page lacks
  // it.
  EXPECT_EQ(Convert("\x80", CodePage::kCp1252, CodePage::kCp865), "?");
}

TEST(FieldTest, CopyToFieldBoundsAndPads) {
  struct Case {
    std::string text;
    size_t size;
    size_t copied;
    std::string field;  // the whole field afterwards
  } cases[] = {
      {"abc", 4, 3, std::string("abc\0", 4)},        // exact fit
      {"abc", 6, 3, std::string("abc\0\0\0", 6)},    // rest filled with NULs
      {"abcdef", 4, 3, std::string("abc\0", 4)},     // longer text is cut
      {"abc", 1, 0, std::string("\0", 1)},           // room for the NUL only
      {"", 3, 0, std::string("\0\0\0", 3)},
  };
  for (const Case& c : cases) {
    // The two '#' bytes after the field catch any write past size.
    std::string field(c.size + 2, '#');  // two guard bytes behind the field
    // The copy is at most size - 1 characters, the field always ends in a NUL, and every byte
    // after the text is zeroed.
    EXPECT_EQ(CopyToField(c.text, field.data(), c.size), c.copied) << c.text << " " << c.size;
    EXPECT_EQ(field, c.field + "##") << c.text << " " << c.size;
  }
  char untouched = '#';
  // With size 0 there is no room even for the NUL, so nothing may be written.
  EXPECT_EQ(CopyToField("abc", &untouched, 0), 0u);
  EXPECT_EQ(untouched, '#');
}

TEST(FieldTest, CopyToBlankPaddedFieldBoundsAndPads) {
  struct Case {
    std::string text;
    size_t size;
    size_t copied;
    std::string field;
  } cases[] = {
      {"abc", 3, 3, "abc"},
      {"abc", 5, 3, "abc  "},
      {"abcdef", 4, 4, "abcd"},
      {"abc", 1, 1, "a"},
      {"", 2, 0, "  "},
  };
  for (const Case& c : cases) {
    std::string field(c.size + 2, '#');
    // No NUL is written here. The text fills up to size bytes and the rest is spaces, so "abcdef"
    // in 4 bytes keeps 4 characters.
    EXPECT_EQ(CopyToBlankPaddedField(c.text, field.data(), c.size), c.copied) << c.text << " " << c.size;
    EXPECT_EQ(field, c.field + "##") << c.text << " " << c.size;
  }
}

TEST(FieldTest, FieldTextStopsAtNulOrSize) {
  const char with_nul[6] = {'a', 'b', '\0', 'c', 'd', 'e'};
  EXPECT_EQ(FieldText(with_nul, sizeof with_nul), "ab");
  // A full field has no NUL: the text is the whole field and nothing behind it.
  const char full[8] = {'a', 'b', 'c', 'd', 'X', 'Y', 'Z', '\0'};
  // The size limits the read: bytes after the fourth are never looked at, even though the array
  // holds a NUL further on.
  EXPECT_EQ(FieldText(full, 4), "abcd");
  EXPECT_EQ(FieldText(full, 0), "");
}

}  // namespace
}  // namespace veltrano::codepage
