/*
 * Tests the profile calls against files whose exact bytes the fixture writes and reads back. The
 * cases cover reads, integer parsing, buffer truncation, and writes that must leave every other
 * byte unchanged, including CR, LF and CR LF line ends. The write tests make a series of writes on
 * one file. After each write they edit an expected string the way the code should edit the file,
 * then compare whole files, so every later step depends on the earlier ones.
 */
#include "platform/profile/profile.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "testing/support/file_text.h"
#include "testing/support/temp_dir.h"

namespace veltrano::profile {
namespace {

// file_ is built from folder_, so folder_ must stay declared first, because members are
// initialized in declaration order.
class ProfileTest : public testing::Test {
 protected:
  void WriteFile(const std::string& text) { testsupport::WriteFileBytes(file_, text); }
  std::string ReadFile() const { return testsupport::ReadFileBytes(file_); }

  testsupport::TempDir folder_;
  std::filesystem::path file_ = folder_ / "herdwise.ini";
};

// Each line tests one rule: Host and host are the same key twice, one value has padding, some
// values are quoted or half-quoted or empty, there is a blank line, the section name has blanks
// inside its brackets, several values are integers, and one key is commented out.
const char kIni[] =
    "; herd settings\r\n"
    "[Internet]\r\n"
    "Host = ftp.example.com  \r\n"
    "host=second.example.com\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Half=\"open\r\n"
    "Empty=\r\n"
    "\r\n"
    "[ Ottla ]\r\n"
    "DatabasePath=C:\\Ottla\\db\r\n"
    "Count=42\r\n"
    "Negative=-17\r\n"
    "Plus=+8\r\n"
    "Trailing=12abc\r\n"
    "Word=abc\r\n"
    "Huge=99999999999\r\n"
    "Minus=-\r\n"
    "; Commented=1\r\n";

TEST_F(ProfileTest, ReadsValuesWithWindowsRules) {
  WriteFile(kIni);
  struct Case {
    const char* section;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"Internet", "Host", "ftp.example.com"},       // trimmed; first of two wins
      {"INTERNET", "HOST", "ftp.example.com"},       // names match in any case
      {"internet", "Quoted", "  spaced  "},          // quotes come off, the inside stays
      {"Internet", "Single", "x"},
      {"Internet", "Half", "\"open"},
      {"Internet", "Empty", ""},
      {"ottla", "databasepath", "C:\\Ottla\\db"},    // blanks inside [ ] do not count
      {"Ottla", "Commented", std::nullopt},
      {"Ottla", "Host", std::nullopt},               // keys belong to their section
      {"Missing", "Host", std::nullopt},
      {"Internet", "Missing", std::nullopt},
  };
  // Streaming section and key into the failure message tells which case failed.
  for (const Case& c : cases) {
    EXPECT_EQ(ReadProfileValue(c.section, c.key, file_), c.expected) << c.section << "/" << c.key;
  }
  // A file that does not exist reads the same as a missing key.
  EXPECT_EQ(ReadProfileValue("Internet", "Host", folder_ / "missing.ini"), std::nullopt);
}

// Parsing stops at the first non-digit, so "12abc" gives 12. "99999999999" is capped at 2^32 while
// its digits are added, then clamped to INT32_MAX. A lone "-" has no digits and gives 0. Only a
// missing key gives the default -5.
TEST_F(ProfileTest, ReadsIntegers) {
  WriteFile(kIni);
  struct Case {
    const char* key;
    int32_t expected;
  } cases[] = {
      {"Count", 42},      {"Negative", -17},          {"Plus", 8},         {"Trailing", 12},
      {"Word", 0},        {"Huge", 2147483647},       {"Minus", 0},        {"Missing", -5},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPrivateProfileInt("Ottla", c.key, -5, file_), c.expected) << c.key;
  // An empty value still exists, so it reads as 0 and not as the default 3.
  EXPECT_EQ(GetPrivateProfileInt("Internet", "Empty", 3, file_), 0);
  EXPECT_EQ(GetPrivateProfileInt("Ottla", "Count", 9, folder_ / "missing.ini"), 9);
}

// With a value of 15 bytes and a buffer of size n, the call copies min(15, n - 1) bytes and then
// the NUL, so a size of 16 holds the value exactly.
TEST_F(ProfileTest, CopiesIntoTheBufferWithTruncation) {
  WriteFile(kIni);
  struct Case {
    uint32_t size;
    uint32_t copied;
    std::string text;
  } cases[] = {
      {1, 0, ""},
      {4, 3, "ftp"},
      {15, 14, "ftp.example.co"},
      {16, 15, "ftp.example.com"},   // exactly the value and its NUL
      {64, 15, "ftp.example.com"},
  };
  for (const Case& c : cases) {
    char buffer[80];
    // The '#' fill shows that no byte past the given size was written, because buffer[c.size] must
    // still hold '#'.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileString("Internet", "Host", "", buffer, c.size, file_), c.copied) << c.size;
    EXPECT_EQ(std::string(buffer), c.text);
    EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer of " << c.size;
  }
  // Size 0 returns before anything is read or written, so even a one-byte buffer stays untouched.
  char untouched = '#';
  EXPECT_EQ(GetPrivateProfileString("Internet", "Host", "", &untouched, 0, file_), 0u);
  EXPECT_EQ(untouched, '#');

  char buffer[16];
  // The default loses its trailing blanks, so "fallback  " copies 8 bytes.
  EXPECT_EQ(GetPrivateProfileString("Internet", "Nothing", "fallback  ", buffer, sizeof buffer, file_), 8u);
  EXPECT_STREQ(buffer, "fallback");
  // The default is truncated like a value: size 5 holds 4 bytes and the NUL.
  EXPECT_EQ(GetPrivateProfileString("Internet", "Nothing", "fallback", buffer, 5, file_), 4u);
  EXPECT_STREQ(buffer, "fall");
}

TEST_F(ProfileTest, WritingAKeyKeepsEveryOtherLine) {
  WriteFile(kIni);
  std::string expected = kIni;

  // Both names match without regard to case, and the key keeps its spelling from the file,
  // "Count".
  ASSERT_TRUE(WritePrivateProfileString("ottla", "COUNT", "43", file_));
  expected.replace(expected.find("Count=42"), 8, "Count=43");
  EXPECT_EQ(ReadFile(), expected);

  // A new key goes behind the last key of its section, with the file's CRLF.
  ASSERT_TRUE(WritePrivateProfileString("Internet", "Port", "21", file_));
  // The offset + 2 lands just after "Empty=\r\n", the last key line of Internet, so the blank line
  // still comes before [ Ottla ].
  expected.insert(expected.find("\r\n\r\n[ Ottla ]") + 2, "Port=21\r\n");
  EXPECT_EQ(ReadFile(), expected);

  // Removing a key removes its lines only.
  ASSERT_TRUE(WritePrivateProfileString("Internet", "host", std::nullopt, file_));
  // Removal drops every line of the key in the section, both "Host" and "host".
  size_t first = expected.find("Host = ftp.example.com  \r\n");
  expected.erase(first, std::strlen("Host = ftp.example.com  \r\n"));
  expected.erase(expected.find("host=second.example.com\r\n"), std::strlen("host=second.example.com\r\n"));
  EXPECT_EQ(ReadFile(), expected);
  EXPECT_EQ(ReadProfileValue("Internet", "Host", file_), std::nullopt);
  // Removing a key that is absent returns true and does not rewrite the file.
  ASSERT_TRUE(WritePrivateProfileString("Internet", "Host", std::nullopt, file_));  // already gone
  EXPECT_EQ(ReadFile(), expected);

  // A new section goes at the end after a blank line.
  ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v", file_));
  // The last line of the file is a comment, not blank, so a blank CR LF line goes before the new
  // section.
  EXPECT_EQ(ReadFile(), expected + "\r\n[New]\r\nKey=v\r\n");
  EXPECT_EQ(ReadProfileValue("new", "key", file_), "v");
}

TEST_F(ProfileTest, WritesNewFilesAndLfFiles) {
  // The folder "sub" is not created first; the test expects the write to succeed anyway.
  std::filesystem::path fresh = folder_ / "sub" / "new.ini";
  ASSERT_TRUE(WritePrivateProfileString("Section", "Key", "value", fresh));
  ASSERT_TRUE(WritePrivateProfileString("Section", "Other", "2", fresh));
  // A new file gets CR LF line ends, and the second key goes behind the first.
  EXPECT_EQ(testsupport::ReadFileBytes(fresh), "[Section]\r\nKey=value\r\nOther=2\r\n");
  // No key is removed, so the call returns true before replacing anything, and no file is created.
  EXPECT_TRUE(WritePrivateProfileString("Section", "Gone", std::nullopt, folder_ / "never.ini"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "never.ini"));

  // A file with LF lines and no line end at its end.
  WriteFile("[A]\nx=1");
  // The first line end in the file is LF, so the unterminated "x=1" gets an LF before "y=2" is
  // added.
  ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", file_));
  EXPECT_EQ(ReadFile(), "[A]\nx=1\ny=2\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "x", "3", file_));
  EXPECT_EQ(ReadFile(), "[A]\nx=3\ny=2\n");
}

// A CR alone ends a line. So "x=va\rlue=3" holds two keys, x and lue, and "[A]\r\r\n" is a header
// followed by an empty CR LF line.
TEST_F(ProfileTest, ACarriageReturnEndsALineWhereverItStands) {
  struct Case {
    const char* file;
    const char* key;
    std::optional<std::string> expected;
  } cases[] = {
      {"[A]\r\nx=\"quoted\"\r", "x", "quoted"},  // a last line ending in a bare CR
      {"[A]\r\nx=12\r", "x", "12"},
      {"[A]\rx=1\ry=2\n", "y", "2"},
      {"[A]\nx=va\rlue=3\r\n", "x", "va"},
      {"[A]\nx=va\rlue=3\r\n", "lue", "3"},
      {"[A]\r\r\nx=1", "x", "1"},                // CR, then an empty CR LF line
      {"[B]\r[A]\rx=1\r", "x", "1"},
  };
  for (const Case& c : cases) {
    WriteFile(c.file);
    EXPECT_EQ(ReadProfileValue("A", c.key, file_), c.expected) << testing::PrintToString(std::string(c.file));
  }
  WriteFile("[A]\r\nx=12\r");
  EXPECT_EQ(GetPrivateProfileInt("A", "x", 0, file_), 12);

  // Writing keeps the bare CRs and takes the first line end for new lines.
  WriteFile("[A]\rx=1\r");
  ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", file_));
  EXPECT_EQ(ReadFile(), "[A]\rx=1\ry=2\r");
  ASSERT_TRUE(WritePrivateProfileString("A", "x", "3", file_));
  ASSERT_TRUE(WritePrivateProfileString("B", "z", "4", file_));
  // "y=2" is not blank, so an empty CR line is put before the new section [B].
  EXPECT_EQ(ReadFile(), "[A]\rx=3\ry=2\r\r[B]\rz=4\r");
  EXPECT_EQ(ReadProfileValue("A", "y", file_), "2");
  EXPECT_EQ(ReadProfileValue("B", "z", file_), "4");
}

// Each refused call must leave the file byte for byte as it was.
TEST_F(ProfileTest, RefusesTextThatWouldBreakTheFile) {
  WriteFile(kIni);
  EXPECT_FALSE(WritePrivateProfileString("Internet", "Host", "a\r\n[Evil]", file_));
  EXPECT_FALSE(WritePrivateProfileString("Internet", "a=b", "1", file_));
  EXPECT_FALSE(WritePrivateProfileString("In]ternet", "Host", "1", file_));
  EXPECT_FALSE(WritePrivateProfileString("Internet", "", "1", file_));
  EXPECT_EQ(ReadFile(), kIni);
  // A path that cannot be written makes the call return false.
  EXPECT_FALSE(WritePrivateProfileString("Internet", "Host", "1", "/proc/veltrano/none.ini"));
}

}  // namespace
}  // namespace veltrano::profile
